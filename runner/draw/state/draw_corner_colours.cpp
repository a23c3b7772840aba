// Corner colour words.
#include "runner/draw/state/draw_corner_colours.h"

#include "runner/draw/state/draw_colour.h"

#include <algorithm>
#include <cmath>

// Builds a quad's four colour words by putting one alpha byte over the low 24 bits of each colour,
// then passes them through a shared last step. With corner ids on, that step overwrites the lowest
// bits of red and blue.
bool g_ShaderCornerIds = false;

namespace {

// Corner numbers 0 to 3 as bits 0 and 16.
constexpr uint32_t kCornerBits[4] = {0x00000, 0x00001, 0x10000, 0x10001};

void Finish(uint32_t out[4]) {
    if (!g_ShaderCornerIds) return;
    // Both bits are cleared before the id goes in, so corner 2 turns 0xFF000001 into 0xFF010000.
    for (int corner = 0; corner < 4; ++corner)
        out[corner] = (out[corner] & ~0x10001u) | kCornerBits[corner];
}

} // namespace

void GR_Draw_GetCornerColours(uint32_t colour, float alpha, uint32_t out[4]) {
    const float scaled = alpha * 255.0f;
    const uint32_t a = scaled >= 255.0f ? 255u : scaled <= 0.0f ? 0u : uint32_t(scaled);
    for (int corner = 0; corner < 4; ++corner)
        out[corner] = (colour & 0xFFFFFF) | a << 24;
    Finish(out);
}

void GR_Draw_MakeCornerColours(const uint32_t colours[4], float alpha, uint32_t out[4]) {
    // Alpha 0.5 gives 128 here, where GR_Draw_GetCornerColours cuts 127.5 to 127.
    const float a = std::clamp(std::nearbyint(alpha * 255.0f), 0.0f, 255.0f);
    for (int corner = 0; corner < 4; ++corner)
        out[corner] = (colours[corner] & 0xFFFFFF) | uint32_t(a) << 24;
    Finish(out);
}

float GR_Draw_GetAlpha() {
    return float(GR_Draw_GetColour() >> 24) / 255.0f;
}
