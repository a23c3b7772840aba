// The textured quad that the texture and page-entry drawers write: four corners placed around
// an anchor with an optional rotation, and their four vertices in the batch's quads.
#pragma once

#include "runner/gfx/vertex/textured_vertex.h"

#include <cstdint>

struct GPUTexture;

// Corners top-left, top-right, bottom-right, bottom-left.
struct Quad {
    float x[4];
    float y[4];
};

// Rotations smaller than this many radians are not applied.
constexpr float QUAD_MIN_ANGLE = 0.001f;
constexpr float QUAD_MIN_ANGLE_FOUR_COLOURS = 0.0001f;

// The rectangle (left, top)-(right, bottom), relative to the anchor (x, y), rotated about it.
Quad Quad_Place(float x, float y, float left, float top, float right, float bottom, float angle,
                float minAngle);
// One quad over the texture rectangle, at the drawing depth.
void Quad_Write(GPUTexture* texture, const Quad& quad, float u0, float v0, float u1, float v1,
                const uint32_t colours[4]);
