// MurmurHash3 x86 32-bit: 4-byte little-endian blocks, a tail of up to 3 bytes, final mix.
#include "runner/core/util/hash_murmur3.h"

namespace {

// Hashes a byte run of given length in one pass: whole blocks are folded into h, then the leftover
// bytes, then the length, and FinalMix spreads the result. No state is kept between calls, so
// equal bytes, length and seed give the same hash.
constexpr uint32_t kC1 = 0xcc9e2d51u;
constexpr uint32_t kC2 = 0x1b873593u;

uint32_t Rotl(uint32_t x, int r) {
    return (x << r) | (x >> (32 - r));
}

uint32_t MixKey(uint32_t k) {
    k *= kC1;
    k = Rotl(k, 15);
    return k * kC2;
}

uint32_t FinalMix(uint32_t h) {
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    h *= 0xc2b2ae35u;
    return h ^ (h >> 16);
}

} // namespace

uint32_t Hash_Murmur3(const void* bytes, size_t length, uint32_t seed) {
    const auto* data = static_cast<const unsigned char*>(bytes);
    const size_t blocks = length / 4;
    uint32_t h = seed;
    for (size_t b = 0; b < blocks; ++b) {
        const unsigned char* p = data + b * 4;
        // Built byte by byte, so the data needs no alignment and the hash doesn't depend on the
        // machine's byte order.
        uint32_t k =
            uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        h ^= MixKey(k);
        h = Rotl(h, 13);
        h = h * 5 + 0xe6546b64u;
    }
    const unsigned char* tail = data + blocks * 4;
    uint32_t k = 0;
    // The cases fall through so that all leftover bytes reach k before it is mixed once. With
    // length 7, one block is hashed and case 3 gathers bytes 6, 5 and 4; a multiple of 4 matches
    // no case.
    switch (length & 3) {
    case 3:
        k ^= uint32_t(tail[2]) << 16;
        [[fallthrough]];
    case 2:
        k ^= uint32_t(tail[1]) << 8;
        [[fallthrough]];
    case 1:
        k ^= tail[0];
        h ^= MixKey(k);
    }
    h ^= static_cast<uint32_t>(length);
    return FinalMix(h);
}
