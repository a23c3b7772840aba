// The fourteen built-in particle shapes: the data file's embedded image of each name, and a
// 64 by 64 texture drawn here for each, used when the image is missing.
#include <cmath>
#include <vector>

#include "runner/gfx/pages/embedded_images.h"
#include "runner/gfx/textures/texture_table.h"
#include "runner/particles/particle_state.h"
#include "runner/particles/particles.h"

namespace {

// Supplies each built-in shape in two forms, both kept in g_Particles: a pointer to an embedded
// image found by name, and a generated alpha texture. Coverage gives a value from 0 to 1 for each
// pixel, which Particles_InitShapes scales to a byte before creating the texture.
// Particles_FreeShapes marks the slots empty, so a later init draws them again.
constexpr int32_t kSize = 64;

// The position is the shape number, shared with the cases in Coverage and the arrays in
// g_Particles; reordering the names would pair images with the wrong shapes.
const char* const kShapeNames[PARTICLE_SHAPE_COUNT] = {
    "pt_shape_pixel",     "pt_shape_disk",  "pt_shape_square", "pt_shape_line",  "pt_shape_star",
    "pt_shape_circle",    "pt_shape_ring",  "pt_shape_sphere", "pt_shape_flare", "pt_shape_spark",
    "pt_shape_explosion", "pt_shape_cloud", "pt_shape_smoke",  "pt_shape_snow",
};

float Clamp01(float v) {
    return v < 0 ? 0 : v > 1 ? 1 : v;
}

// The coverage of shape `shape` at a point dx, dy from the centre, d = distance / 32.
float Coverage(int32_t shape, float dx, float dy) {
    // At the corners d reaches about 1.39, so 1 - d turns negative and is clamped before any power
    // or root.
    const float d = std::sqrt(dx * dx + dy * dy) / 32.0f;
    const float theta = std::atan2(dy, dx);
    switch (shape) {
    case 0:
        return std::fabs(dx) < 1 && std::fabs(dy) < 1 ? 1.0f : 0.0f;
    case 1:
        // The factor 16 gives an edge that fades over 1/16 of the radius, or 2 pixels.
        return Clamp01((1 - d) * 16);
    case 2:
        return 1;
    case 3:
        return std::fabs(dy) < 2 ? 1.0f : 0.0f;
    case 4:
        // The cosine term peaks five times per turn, moving the edge between 0.3 and 1.0 of the
        // radius.
        return d < 0.3f + 0.7f * std::pow(std::fabs(std::cos(2.5f * theta)), 6.0f) ? 1.0f : 0.0f;
    case 5:
        return Clamp01(1 - std::fabs(d - 0.9f) * 16);
    case 6:
        return Clamp01(1 - std::fabs(d - 0.75f) * 4);
    case 7:
        return Clamp01(1 - d);
    case 8:
        return Clamp01(std::pow(Clamp01(1 - d), 3.0f) +
                       (std::fabs(dx) < 1 || std::fabs(dy) < 1 ? Clamp01(1 - d) : 0));
    case 9:
        return Clamp01(std::pow(Clamp01(1 - d), 2.0f) * 0.8f +
                       (std::fabs(dx) < 1.5f || std::fabs(dy) < 1.5f ? Clamp01(1 - d) : 0));
    case 10:
        return Clamp01(std::sqrt(Clamp01(1 - d)) * (0.8f + 0.2f * std::cos(7 * theta)));
    case 11:
        return 0.6f * std::pow(Clamp01(1 - d * d), 2.0f);
    case 12:
        return 0.7f * std::pow(Clamp01(1 - d), 2.0f);
    default: {
        // Six arms.
        const float arm = std::fabs(std::sin(3 * theta)) * d * 32;
        return d < 0.95f && arm < 1.5f ? 1.0f : 0.0f;
    }
    }
}

} // namespace

void Particles_FindShapeImages() {
    for (int32_t i = 0; i < PARTICLE_SHAPE_COUNT; ++i)
        g_Particles.shapeImages[i] = EmbeddedImages_Find(kShapeNames[i], true);
}

void Particles_InitShapes() {
    std::vector<uint8_t> alpha(size_t(kSize * kSize));
    for (int32_t i = 0; i < PARTICLE_SHAPE_COUNT; ++i) {
        // A negative handle means no texture, so repeated calls keep existing ones.
        if (g_Particles.shapeTextures[i] >= 0) continue;
        // Subtracting 31.5 centres the samples: columns 0 and 63 lie at -31.5 and 31.5.
        for (int32_t y = 0; y < kSize; ++y)
            for (int32_t x = 0; x < kSize; ++x)
                alpha[size_t(y * kSize + x)] =
                    uint8_t(std::lround(255 * Coverage(i, float(x) - 31.5f, float(y) - 31.5f)));
        g_Particles.shapeTextures[i] = GR_Texture_CreateFromAlpha(kSize, kSize, alpha.data());
    }
}

void Particles_FreeShapes() {
    for (int32_t i = 0; i < PARTICLE_SHAPE_COUNT; ++i) {
        if (g_Particles.shapeTextures[i] >= 0) GR_Texture_Free(g_Particles.shapeTextures[i]);
        g_Particles.shapeTextures[i] = -1;
        // The image pointer is only forgotten, while the texture above is freed.
        g_Particles.shapeImages[i] = nullptr;
    }
}
