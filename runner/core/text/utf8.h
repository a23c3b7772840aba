// UTF-8 routines shared by the string built-ins, file names and paths. A character's length
// comes from its first byte alone and nothing is validated; no routine reads past the NUL.
#pragma once

#include <cstdint>

// Bytes of the character starting with this byte: 1, 2, 3 or 4.
inline int32_t UTF8_CharSize(uint8_t first) {
    if (first < 0x80) return 1;
    if ((first & 0xF8) == 0xF0) return 4;
    return (first & 0x20) ? 3 : 2;
}
// The start of the next character; a character cut short by the NUL ends at it, and the NUL
// itself is never passed.
const char* UTF8_Next(const char* p);
// The start of character n (counted from 0), or the NUL when the text is shorter.
const char* UTF8_Skip(const char* text, int32_t n);

// Decodes the character at the cursor and moves the cursor past it. A sequence cut short by
// the terminator ends there.
uint32_t UTF8_GetChar(const char** cursor);
// Writes the code point in 1 to 4 bytes (bits above 20 dropped) and moves the cursor past
// them; nothing is rejected.
void UTF8_PutChar(char** cursor, uint32_t codePoint);
// Bytes UTF8_PutChar writes for the code point.
int32_t UTF8_PutSize(uint32_t codePoint);
// The code point of the first character; 0 for the empty text.
uint32_t UTF8_PeekChar(const char* text);
// Number of characters: the bytes before the terminator that are not continuation bytes.
int32_t UTF8_Length(const char* text);
// Compares up to n characters (at least one); the difference of the first unequal pair, or 0.
int32_t UTF8_CompareN(const char* a, const char* b, int32_t n);
// Compares through the 16-bit lower-case mapping; the difference of the unconverted characters
// at the first pair that differs, or 0.
int32_t UTF8_CompareNoCase(const char* a, const char* b);
// The last character equal to c1 or c2, walking back from the end a character at a time; null
// when there is none.
const char* UTF8_FindLastOf(const char* text, uint32_t c1, uint32_t c2);
// Whether the character at the position is one of the trimmed white-space characters.
bool String_IsWhitespace(const char* position);
