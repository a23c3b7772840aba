// Reading numbers and booleans from the text of string values.
#pragma once

#include <cstdint>

// The C library's reading of a real; "0b" starts a binary integer; "ref " before a number
// is skipped. True when at least one character was taken.
bool String_ReadReal(const char* text, double* out);
// Base 2 after "0b", base 16 after "0x", else base 10; true when at least one digit was taken.
bool String_ReadInt64(const char* text, int64_t* out);
// As String_ReadInt64, saturated to 32 bits.
bool String_ReadInt32(const char* text, int32_t* out);
// A real above 0.5, else "true" or "false" in any case.
bool String_ReadBool(const char* text, bool* out);
