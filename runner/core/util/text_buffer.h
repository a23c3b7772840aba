// TextBuffer: a growable zero-terminated text, used to build error texts.
#pragma once

#include <cstdint>

struct RValue;

struct TextBuffer {
    char* text;
    int32_t capacity;
    int32_t length;
};

// Makes room for n more bytes and a terminating zero; returns the write position.
char* TextBuffer_Reserve(TextBuffer* buffer, int32_t n);
// Appends the value's text.
void TextBuffer_AppendValue(TextBuffer* buffer, const RValue* value);
// Free the text and clear the fields.
void TextBuffer_Free(TextBuffer* buffer);
void TextBuffer_FreeStorage(TextBuffer* buffer);
