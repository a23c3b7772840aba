// Base64 (RFC 4648, standard alphabet, "=" padding) for byte blocks.
#pragma once

#include <cstdint>

// Writes the encoding of the bytes and a terminating zero. A destination smaller than
// 4 * ceil(length / 3) + 1 bytes is a script error and nothing is written.
void Base64_Encode(const void* source, int32_t length, char* destination, int32_t destinationSize);
// The bytes the text decodes to, counted from its length and its last group.
int32_t Base64_DecodedLength(const char* text);
// Decodes four characters at a time, stopping at the first "=" or character outside the
// alphabet; bytes beyond the destination size are dropped. Answers the bytes written.
int32_t Base64_Decode(const char* text, int32_t destinationSize, uint8_t* destination, bool flag);
