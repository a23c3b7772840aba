// What the vector drawers share: the colours of one display object and the shape builder.
#pragma once

#include <cstdint>

#include "runner/gfx/state/matrix.h"

class CSprite;
struct GPUTexture;
struct VectorItem;

struct VectorColours {
    uint32_t draw = 0;        // packed, the draw alpha in component 3
    uint32_t drawNoAlpha = 0; // the same with alpha 0, for fringes
    const int32_t* multipliers = nullptr;
    const int32_t* offsets = nullptr;
    const int32_t* fringeOffsets = nullptr;
};

// The solid-fill texel: solid fills drawn textured at one fixed coordinate (while a script
// shader is set), else untextured.
struct VectorSolidTexel {
    GPUTexture* texture = nullptr;
    float u = 0.0f;
    float v = 0.0f;
};

// Writes a shape's fills, lines and fringes into the batch as triangle lists; the triangles
// written.
int32_t VectorShape_BuildVertices(const CSprite& sprite, const VectorItem& shape,
                                  const Matrix& matrix, float fringeWidth, bool antialias,
                                  const Matrix& gradientBase, const VectorColours& colours,
                                  const VectorSolidTexel& solid);
