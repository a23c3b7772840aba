// Gradient colours between stops, and the small textures gradients are baked into at load.
#include <algorithm>
#include <cmath>

#include "runner/draw/vector/vector_shapes.h"
#include "runner/gfx/textures/gpu_texture.h"
#include "runner/gfx/textures/texture_table.h"

// Blends the two stops around a ratio from 0 to 255. The stops must be in ascending order of
// ratio, as the search stops at the first one that reaches the ratio.
uint32_t VectorGradient_ColourAt(const VectorFill& gradient, int32_t ratio) {
    const std::vector<VectorGradientStop>& stops = gradient.stops;
    if (stops.empty()) return 0;
    ratio = std::clamp(ratio, 0, 255);
    if (ratio < stops[0].ratio) return stops[0].colour;
    size_t i = 1;
    while (i < stops.size() && stops[i].ratio < ratio)
        ++i;
    // Past the last stop, or with a single stop, the last colour holds.
    if (i >= stops.size()) return stops.back().colour;
    const VectorGradientStop& a = stops[i - 1];
    const VectorGradientStop& b = stops[i];
    const int64_t span = int64_t(b.ratio) - a.ratio;
    // The blend weight runs from 0 to 256, and two stops at the same ratio give 0, avoiding a
    // division by zero. For stops at 0 and 255, ratio 128 gives 128 * 256 / 255 = 128, and a
    // channel going from 0 to 255 becomes 127.
    const int64_t t = span == 0 ? 0 : ((int64_t(ratio) - a.ratio) * 256) / span;
    uint32_t out = 0;
    for (int k = 0; k < 4; ++k) {
        const int64_t cb = (b.colour >> (8 * k)) & 0xFF, ca = (a.colour >> (8 * k)) & 0xFF;
        out |= uint32_t((cb * t / 256 + ca * (256 - t) / 256) & 0xFF) << (8 * k);
    }
    return out;
}

int32_t VectorGradient_Bake(const VectorFill& gradient) {
    std::vector<uint32_t> pixels;
    int32_t w = 0, h = 0;
    if (gradient.gradientKind == 0) {
        // Linear gradients become a strip with one texel per ratio.
        w = 256, h = 1;
        for (int32_t i = 0; i < 256; ++i)
            pixels.push_back(VectorGradient_ColourAt(gradient, i));
    } else if (gradient.gradientKind == 1) {
        // Radial gradients are centred on texel (31, 31), and a distance of 31 is ratio 255. The
        // far corner at (63, 63) works out at 372 and is clamped to the last ratio.
        w = h = 64;
        for (int32_t row = 0; row < 64; ++row)
            for (int32_t col = 0; col < 64; ++col) {
                const double dx = col - 31, dy = row - 31;
                pixels.push_back(VectorGradient_ColourAt(
                    gradient, int32_t(std::sqrt(dx * dx + dy * dy) / 31.0 * 255.0)));
            }
    } else {
        return -1;
    }
    return GR_Texture_CreateFromData(w, h, pixels.data(), uint32_t(pixels.size() * 4),
                                     SURFACE_FORMAT_RGBA8UNORM);
}
