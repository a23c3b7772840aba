// Colour arithmetic.
#include "runner/draw/state/colour_arith.h"

#include "runner/gfx/images/colour_convert.h"

#include <algorithm>
#include <cmath>

// Red goes in the lowest byte, so 1, 2, 3 gives 0x030201. Values wrap, so 256 becomes 0.
uint32_t Colour_FromBytes(int32_t r, int32_t g, int32_t b) {
    return uint32_t(r & 0xFF) + (uint32_t(g & 0xFF) << 8) + (uint32_t(b & 0xFF) << 16);
}

uint32_t Colour_FloatToByte(float alpha) {
    // NaN becomes 0, and fractions are cut off: 0.5 gives 127.
    return static_cast<uint32_t>(std::clamp(std::isnan(alpha) ? 0.0f : alpha, 0.0f, 1.0f) * 255.0f);
}

uint32_t Colour_Merge(uint32_t a, uint32_t b, float amount) {
    return Colour_Blend(a, b, amount);
}
