// MD5 message digest (RFC 1321): the runner's shared digest routine.
#pragma once

#include <cstddef>
#include <cstdint>

struct MD5Context {
    // Message length in bits.
    uint64_t bitCount;
    uint32_t state[4];
    uint8_t block[64];
    // The digest, filled by MD5_Final.
    uint8_t digest[16];
};

void MD5_Init(MD5Context* context);
void MD5_Update(MD5Context* context, const void* bytes, size_t length);
// Pads the message and leaves the 16-byte digest in the context.
void MD5_Final(MD5Context* context);
// Compresses one 64-byte block into the state.
void MD5_Transform(uint32_t state[4], const uint8_t block[64]);
// The digest as 32 lower-case hex digits and a terminating zero.
void MD5_ToHex(const MD5Context* context, char text[33]);
