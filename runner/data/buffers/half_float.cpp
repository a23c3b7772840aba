// binary16 from and to 32-bit floats, by bits.
#include "runner/data/buffers/half_float.h"

#include <bit>

// Converts numbers to and from binary16 by moving the sign, exponent and mantissa bits between the
// two layouts. Half_FromReal narrows to float first, then picks a special, normal, zero or
// denormal result by exponent; Half_ToFloat rebuilds the float's bits the other way.
uint16_t Half_FromReal(double value) {
    uint32_t bits = std::bit_cast<uint32_t>(static_cast<float>(value));
    uint32_t sign = (bits >> 16) & 0x8000u;
    uint32_t magnitude = bits & 0x7FFFFFFFu;
    uint32_t e = magnitude >> 23;
    uint32_t m = bits & 0x7FFFFFu;
    if (e == 0xFF && (m & 0x400000u)) return static_cast<uint16_t>(sign | 0x7E00u);
    // 65520.0f and above, the other NaNs and the infinities.
    if (magnitude >= 0x477FF000u) return static_cast<uint16_t>(sign | 0x7C00u);
    uint32_t r = m + 2 * (m & 0x1000u);
    if (e >= 113) {
        // Rounding carried out of the mantissa, whose kept bits are now 0, so the exponent goes up
        // by one: e - 111 instead of e - 112.
        if (r >= 0x800000u) return static_cast<uint16_t>(sign | ((e - 111) << 10));
        return static_cast<uint16_t>(sign | (((e - 112) << 10) + (r >> 13)));
    }
    if (e <= 102) return static_cast<uint16_t>(sign);
    return static_cast<uint16_t>(sign | ((r | 0x800000u) >> (126 - e)));
}

float Half_ToFloat(uint16_t half) {
    uint32_t sign = uint32_t{half & 0x8000u} << 16;
    uint32_t e = (half >> 10) & 0x1F;
    uint32_t m = half & 0x3FFu;
    uint32_t bits;
    if (e == 0x1F) {
        bits = sign | 0x7F800000u | (m << 13);
    } else if (e != 0) {
        bits = sign | ((e + 112) << 23) | (m << 13);
    } else if (m == 0) {
        bits = sign;
    } else {
        // A denormal: normalise the mantissa.
        int shift = 0;
        // Ends because m is not 0. Half 0x0001 takes 10 shifts, giving exponent 103, that is 2 to
        // the power -24.
        while (!(m & 0x400u)) {
            m <<= 1;
            ++shift;
        }
        bits = sign | ((113 - shift) << 23) | ((m & 0x3FFu) << 13);
    }
    return std::bit_cast<float>(bits);
}
