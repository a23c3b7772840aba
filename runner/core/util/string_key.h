// Hash and equality of zero-terminated text keys.
#pragma once

#include <cstdint>

// MurmurHash3 (x86, 32-bit, seed 0) of the text's bytes without the terminator.
uint32_t StringKey_Hash(const char* text);
// Byte-wise comparison up to and including the terminator.
bool StringKey_Equals(const char* a, const char* b);
