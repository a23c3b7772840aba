// Integer to text in any radix from 2 to 36.
#pragma once

#include <cstdint>

// Writes n in the radix (lower-case digits) and returns the buffer, which needs 34 bytes. Only
// radix 10 writes a sign; other radices write the 32-bit pattern unsigned. A radix outside 2 to
// 36 writes the empty text.
char* IntToString(int32_t n, char* buffer, int32_t radix);
