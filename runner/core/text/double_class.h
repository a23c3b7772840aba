// Bit-level class test of doubles.
#pragma once

#include <bit>
#include <cstdint>

// True when all exponent bits are set: an infinity or a NaN.
inline bool Double_IsInfOrNaN(double value) {
    return (std::bit_cast<uint64_t>(value) & 0x7FF0000000000000ull) == 0x7FF0000000000000ull;
}
