// CountedString: a text shared by values and freed when the last one lets go; the string
// operations of values.
#pragma once

#include <cstdint>

struct RValue;

// Bit 31 of the length: the text is constant and never freed by the record.
constexpr uint32_t COUNTED_STRING_CONST = 0x80000000u;

struct CountedString {
    char* text;
    int32_t count;
    uint32_t length;
};
static_assert(sizeof(CountedString) == 16);

// A string value over the text without copying it; the text is never freed.
void RValue_InitConstString(RValue* value, const char* text);
// Releases the old value and stores a string holding a copy of the text (null text: a null
// string).
void RValue_SetString(RValue* value, const char* text);
// As RValue_SetString for a value that holds nothing yet.
void RValue_InitString(RValue* value, const char* text);
// Releases the old value and stores a new record that is a byte copy of the given one.
void RValue_SetStringRecord(RValue* value, const CountedString* record);
// A copy of the text in a block of length + 1 bytes; null for null.
char* String_Duplicate(const char* text);
// Drops one reference (under "MemoryManagerMutex"); the last one frees the text (unless
// constant) and the record.
void CountedString_Release(CountedString* record);
// Drops one reference as CountedString_Release, but frees the record when bit 0 of
// freeFlag is set and never otherwise.
void CountedString_Delete(CountedString* record, uint32_t freeFlag);
// Stores the text with a "/" appended when it ends in neither "/" nor "\".
void Path_EnsureTrailingSlash(RValue* value, const char* text);
// The record gets a fresh zero-filled block of n + 1 bytes, length n and count 1.
void CountedString_InitSized(CountedString* record, int32_t n);
// The record gets a copy of the text, its length and count 1.
void CountedString_InitCopy(CountedString* record, const char* text);
// The one shared empty text.
const char* String_Empty();
// The length of the text, or the limit when no zero lies within it.
int32_t BoundedStrLen(const char* text, int32_t limit);

// The text of a string value, or null (null string or not a string).
const char* RValue_GetText(const RValue* value);
