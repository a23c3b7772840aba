// SHA-1 message digest (FIPS 180-1, with the context interface of RFC 3174): the runner's
// shared digest routine.
#pragma once

#include <cstddef>
#include <cstdint>

struct SHA1Context {
    // The five hash words; the digest once computed.
    uint32_t hash[5];
    // Message length in bits, low and high halves.
    uint32_t lengthLow;
    uint32_t lengthHigh;
    uint8_t block[64];
    int32_t blockIndex;
    bool computed;
    // Set by input after the result or beyond 2^64 bits; such a context gives no result.
    bool corrupted;
};

void SHA1_Reset(SHA1Context* context);
void SHA1_Input(SHA1Context* context, const void* bytes, size_t length);
// Pads the message and computes the digest into the hash words; false when corrupted.
bool SHA1_Result(SHA1Context* context);
// Compresses the full block into the hash words.
void SHA1_ProcessBlock(SHA1Context* context);
// The digest as its five words in eight lower-case hex digits each, and a terminating zero.
void SHA1_ToHex(const SHA1Context* context, char text[41]);
