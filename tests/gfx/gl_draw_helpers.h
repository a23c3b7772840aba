// Vertices of the built-in formats written through the vertex batch, for the real-GL tests.
#pragma once

#include "runner/gfx/vertex/vertex_batch.h"

#include <cstdint>

struct GPUTexture;

struct ColourVertex16 {
    float x, y, z;
    uint32_t colour; // 0xAABBGGRR
};

struct TexturedVertex24 {
    float u, v;
    uint32_t colour;
    float x, y, z;
};

struct NormalVertex36 {
    float x, y, z;
    float nx, ny, nz;
    uint32_t colour;
    float u, v;
};

// The rectangle (left, top)-(right, bottom) in room pixels as a triangle list of six vertices
// of the vertex type, made by the maker from a corner's position and texture coordinates.
template <typename Vertex, typename Make>
void DrawRectangle(uint32_t format, GPUTexture* texture, float left, float top, float right,
                   float bottom, Make make) {
    auto* v =
        static_cast<Vertex*>(VertexBuilder_Reserve(PRIMITIVE_TRIANGLELIST, texture, format, 6));
    const float corners[6][4] = {{left, top, 0, 0},  {right, top, 1, 0},    {left, bottom, 0, 1},
                                 {right, top, 1, 0}, {right, bottom, 1, 1}, {left, bottom, 0, 1}};
    for (int i = 0; i < 6; ++i)
        v[i] = make(corners[i][0], corners[i][1], corners[i][2], corners[i][3]);
}

// The rectangle in one colour (0xAABBGGRR), untextured.
inline void DrawColourRectangle(float left, float top, float right, float bottom, uint32_t colour) {
    DrawRectangle<ColourVertex16>(VERTEX_FORMAT_COLOUR, nullptr, left, top, right, bottom,
                                  [colour](float x, float y, float, float) {
                                      return ColourVertex16{x, y, 0, colour};
                                  });
}
