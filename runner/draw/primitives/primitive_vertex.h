// The two vertex layouts the shape drawers write, and room for them in the batch on the white
// texture at the current drawing depth.
#pragma once

#include "runner/gfx/vertex/textured_vertex.h"

#include <cstdint>

struct ColourVertex {
    float x, y, z;
    uint32_t colour;
};

// The x and y added to every shape's coordinates (not to user primitives or paths).
constexpr float PRIMITIVE_OFFSET_X = 1.0f;
constexpr float PRIMITIVE_OFFSET_Y = 1.0f;

ColourVertex* Prim_ReserveColour(int32_t type, uint32_t n);
TexturedVertex* Prim_ReserveTextured(int32_t type, uint32_t n);
inline void Prim_Set(ColourVertex& v, float x, float y, float z, uint32_t colour) {
    v = {x, y, z, colour};
}
inline void Prim_Set(TexturedVertex& v, float x, float y, float z, uint32_t colour) {
    v = {0.0f, 0.0f, colour, x, y, z};
}
