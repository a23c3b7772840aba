// Text-key helpers of COpenHashMap.
#include "runner/core/open_hash_map.h"

// Hashes zero-terminated text with 32-bit MurmurHash3, seed 0, and compares two such texts by
// content, so equal texts at different addresses hash alike and match.
uint32_t StringKey_Hash(const char* text) {
    const auto* data = reinterpret_cast<const uint8_t*>(text);
    size_t len = std::strlen(text);
    const uint32_t c1 = 0xcc9e2d51u;
    const uint32_t c2 = 0x1b873593u;
    uint32_t h = 0;
    size_t blocks = len / 4;
    for (size_t i = 0; i < blocks; ++i) {
        uint32_t k;
        // Copied bytewise because the text may start at an address not aligned for a 32-bit load.
        std::memcpy(&k, data + i * 4, 4);
        k *= c1;
        k = (k << 15) | (k >> 17);
        k *= c2;
        h ^= k;
        h = (h << 13) | (h >> 19);
        h = h * 5 + 0xe6546b64u;
    }
    const uint8_t* tail = data + blocks * 4;
    uint32_t k = 0;
    // A 7-byte text leaves 3 bytes after its one block, gathered by falling through all cases;
    // without a tail, h is unchanged.
    switch (len & 3) {
    case 3:
        k ^= static_cast<uint32_t>(tail[2]) << 16;
        [[fallthrough]];
    case 2:
        k ^= static_cast<uint32_t>(tail[1]) << 8;
        [[fallthrough]];
    case 1:
        k ^= tail[0];
        k *= c1;
        k = (k << 15) | (k >> 17);
        k *= c2;
        h ^= k;
    }
    h ^= static_cast<uint32_t>(len);
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    h *= 0xc2b2ae35u;
    h ^= h >> 16;
    return h;
}

bool StringKey_Equals(const char* a, const char* b) { return std::strcmp(a, b) == 0; }
