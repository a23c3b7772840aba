// The batch's textured vertex: texture coordinates, colour and position.
#pragma once

#include <cstdint>

struct TexturedVertex {
    float u, v;
    uint32_t colour;
    float x, y, z;
};
