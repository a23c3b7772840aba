// Background elements: a background without a sprite covers the whole target in its colour,
// whatever the camera.
#include <algorithm>

#include "runner/draw/sprite.h"
#include "runner/gfx/vertex_batch.h"
#include "runner/gfx/view_matrices.h"
#include "runner/layer/layer.h"
#include "runner/layer/layer_draw.h"

namespace {

// Draws a quad given directly in clip coordinates: the three current matrices are saved, replaced
// with identity for the draw, and put back afterwards.
struct ColourVertex {
    float x, y, z;
    uint32_t colour;
};

} // namespace

void Layer_DrawBackground(const CLayer*, CLayerBackgroundElement* element) {
    const LayerBackground* b = element->background;
    if (!b || !b->visible || Sprite_Exists(b->sprite)) return;
    Matrix world, view, projection;
    GR_GetMatrix(MATRIX_WORLD, world);
    GR_GetMatrix(MATRIX_VIEW, view);
    GR_GetMatrix(MATRIX_PROJECTION, projection);
    const Matrix identity = Matrix_Identity();
    GR_SetMatrices(&identity, &identity, &identity);
    // The clamp keeps an alpha outside 0 to 1 from spilling into the colour bits; 0.5 gives 127,
    // as the fraction is cut off.
    const uint32_t alpha = uint32_t(std::clamp(int32_t(b->alpha * 255.0f), 0, 255));
    const uint32_t colour = alpha << 24 | (uint32_t(b->blend) & 0xFFFFFF);
    auto* v = static_cast<ColourVertex*>(
        VertexBuilder_Reserve(PRIMITIVE_TRIANGLESTRIP, nullptr, VERTEX_FORMAT_COLOUR, 4));
    v[0] = {-1.0f, 1.0f, 1.0f, colour};
    v[1] = {1.0f, 1.0f, 1.0f, colour};
    v[2] = {-1.0f, -1.0f, 1.0f, colour};
    v[3] = {1.0f, -1.0f, 1.0f, colour};
    // The quad has to go out while the identity matrices are set, so the flush comes before the
    // saved ones return.
    VertexBuilder_Flush();
    GR_SetMatrices(&world, &view, &projection);
}
