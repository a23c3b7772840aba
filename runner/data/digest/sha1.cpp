// SHA-1: eighty steps over 64-byte blocks of big-endian words.
#include "runner/data/digest/sha1.h"

#include <cstdio>

namespace {

// Digests a message fed in byte by byte. SHA1_Reset prepares the context, SHA1_Input fills the
// block and compresses it whenever it reaches 64 bytes, and SHA1_Result pads and closes the
// message once, after which SHA1_ToHex can print the hash words. Two flags guard that order:
// computed marks a closed message, and corrupted makes SHA1_Result fail until the next reset.
uint32_t RotateLeft(uint32_t x, int n) {
    return (x << n) | (x >> (32 - n));
}

// Pads to 56 bytes mod 64 and appends the bit length, big-endian.
void PadMessage(SHA1Context* context) {
    // There is room for this byte, as SHA1_Input empties a block as soon as it is full.
    context->block[context->blockIndex++] = 0x80;
    // The length needs the last 8 bytes. A 55-byte tail reaches 56 here and fits one block; a
    // 56-byte tail reaches 57 and needs a second.
    if (context->blockIndex > 56) {
        while (context->blockIndex < 64)
            context->block[context->blockIndex++] = 0;
        // Also sets blockIndex back to 0, from where the next loop fills the second block.
        SHA1_ProcessBlock(context);
    }
    while (context->blockIndex < 56)
        context->block[context->blockIndex++] = 0;
    // The high half goes first. For a 3-byte message the length is 24 bits, so byte 63 becomes
    // 0x18 and the seven before it 0.
    for (int i = 0; i < 4; ++i) {
        context->block[56 + i] = static_cast<uint8_t>(context->lengthHigh >> (24 - 8 * i));
        context->block[60 + i] = static_cast<uint8_t>(context->lengthLow >> (24 - 8 * i));
    }
    SHA1_ProcessBlock(context);
}

} // namespace

void SHA1_Reset(SHA1Context* context) {
    context->hash[0] = 0x67452301;
    context->hash[1] = 0xEFCDAB89;
    context->hash[2] = 0x98BADCFE;
    context->hash[3] = 0x10325476;
    context->hash[4] = 0xC3D2E1F0;
    context->lengthLow = 0;
    context->lengthHigh = 0;
    context->blockIndex = 0;
    context->computed = false;
    context->corrupted = false;
}

// Reads all 64 bytes whatever blockIndex says, so the caller must have filled the block.
void SHA1_ProcessBlock(SHA1Context* context) {
    uint32_t w[80];
    for (int t = 0; t < 16; ++t)
        w[t] = uint32_t{context->block[t * 4]} << 24 | uint32_t{context->block[t * 4 + 1]} << 16 |
               uint32_t{context->block[t * 4 + 2]} << 8 | uint32_t{context->block[t * 4 + 3]};
    for (int t = 16; t < 80; ++t)
        w[t] = RotateLeft(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
    uint32_t a = context->hash[0], b = context->hash[1], c = context->hash[2], d = context->hash[3],
             e = context->hash[4];
    for (int t = 0; t < 80; ++t) {
        uint32_t f, k;
        if (t < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999;
        } else if (t < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1;
        } else if (t < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDC;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6;
        }
        // Computed before the shift below, because it needs the old values of all five words.
        uint32_t temp = RotateLeft(a, 5) + f + e + w[t] + k;
        e = d;
        d = c;
        c = RotateLeft(b, 30);
        b = a;
        a = temp;
    }
    context->hash[0] += a;
    context->hash[1] += b;
    context->hash[2] += c;
    context->hash[3] += d;
    context->hash[4] += e;
    context->blockIndex = 0;
}

void SHA1_Input(SHA1Context* context, const void* bytes, size_t length) {
    // Tested before computed, so an empty input after the result does no harm.
    if (length == 0) return;
    if (context->computed) {
        context->corrupted = true;
        return;
    }
    const auto* p = static_cast<const uint8_t*>(bytes);
    while (length > 0 && !context->corrupted) {
        context->block[context->blockIndex++] = *p++;
        --length;
        context->lengthLow += 8;
        // The low half grows in eights and so hits 0 exactly at 2^32 bits (2^29 bytes), which
        // carries into the high half.
        if (context->lengthLow == 0 && ++context->lengthHigh == 0) context->corrupted = true;
        if (context->blockIndex == 64) SHA1_ProcessBlock(context);
    }
}

bool SHA1_Result(SHA1Context* context) {
    if (context->corrupted) return false;
    // Padding happens once; further calls return the same digest.
    if (!context->computed) {
        PadMessage(context);
        context->lengthLow = 0;
        context->lengthHigh = 0;
        context->computed = true;
    }
    return true;
}

void SHA1_ToHex(const SHA1Context* context, char text[41]) {
    // Each write is eight digits and a zero that the next write replaces, the last at text[40].
    for (int i = 0; i < 5; ++i)
        std::snprintf(text + 8 * i, 9, "%08x", context->hash[i]);
}
