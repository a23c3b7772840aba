// Base64 of byte blocks: the standard alphabet with "=" padding.
#pragma once

#include <cstdint>

// Writes the encoding and a NUL: 4 characters per 3 bytes. A destination smaller than
// 4 * ceil(length / 3) + 1 bytes is a script error and nothing is written.
void Base64_Encode(const uint8_t* source, int32_t length, char* destination,
                   int32_t destinationSize);
// The number of bytes the text decodes to.
int32_t Base64_DecodedLength(const char* text);
// Decodes until the first "=" or character outside the alphabet; bytes beyond the destination
// size are dropped. Returns the number of bytes written. The flag has no effect.
int32_t Base64_Decode(const char* text, int32_t destinationSize, uint8_t* destination, bool flag);
