// UTF-8 routines shared by the string built-ins, file names and paths.
#pragma once

#include <cstdint>

// Decodes the character at the cursor and moves the cursor past it. The length comes from the
// first byte alone; a sequence cut short by the terminator ends there.
uint32_t UTF8_GetChar(const char** cursor);
// Number of characters: the bytes before the terminator that are not continuation bytes.
int32_t UTF8_Length(const char* text);
// Compares up to n characters (at least one); the difference of the first unequal pair, or 0.
int32_t UTF8_CompareN(const char* a, const char* b, int32_t n);
// Compares through the 16-bit lower-case mapping; the difference of the unconverted characters
// at the first pair that differs, or 0.
int32_t UTF8_CompareNoCase(const char* a, const char* b);
