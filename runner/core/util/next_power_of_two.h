// NextPowerOfTwo: round up to a power of two.
#pragma once

#include <cstdint>

// The smallest power of two at or above v; 0 for 0 and for values above 0x80000000.
inline uint32_t NextPowerOfTwo(uint32_t v) {
    v -= 1;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return v + 1;
}
