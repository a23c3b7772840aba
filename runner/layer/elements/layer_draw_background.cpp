// Background elements: a sprite tiled or stretched over the view, or, without a sprite, the
// whole target covered in the background's colour whatever the camera.
#include <algorithm>
#include <cmath>

#include "runner/core/errors/error.h"
#include "runner/draw/gpu/shader_table.h"
#include "runner/draw/primitives/primitive_vertex.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/gfx/device/device_textures.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/gfx/state/view_matrices.h"
#include "runner/gfx/vertex/vertex_batch.h"
#include "runner/layer/layers/layer.h"
#include "runner/layer/layers/layer_draw.h"
#include "runner/run/rooms/room.h"

namespace {

// Draws with the sprite's origin set to 0, so the layer's position places the sprite's top left
// corner.
void DrawSprite(const CLayer* layer, const LayerBackground* b, CSprite* sprite) {
    if (sprite->HasNineSlice()) {
        Error_Report("Background can't draw sprites that have nine-slice drawing enabled\n");
        return;
    }
    float xscale = b->xscale;
    float yscale = b->yscale;
    if (b->stretch && Run_CurrentRoom) {
        // Replaces the background's own scale: a room 640 wide and a sprite 160 wide give 4.
        xscale = float(Run_CurrentRoom->width) / float(sprite->width);
        yscale = float(Run_CurrentRoom->height) / float(sprite->height);
    }
    const int32_t xorigin = sprite->xOrigin;
    const int32_t yorigin = sprite->yOrigin;
    // The origin belongs to the sprite, which others draw too, so it must be restored after the
    // call or their drawing would shift. A return added in between would have to restore it as
    // well.
    sprite->xOrigin = sprite->yOrigin = 0;
    const ViewBounds& v = g_ViewBounds;
    sprite->DrawTiled(std::trunc(b->index), layer ? layer->x : 0.0f, layer ? layer->y : 0.0f,
                      xscale, yscale, b->htiled, b->vtiled, v.left, v.top, v.right - v.left,
                      v.bottom - v.top, uint32_t(b->blend), b->alpha);
    sprite->xOrigin = xorigin;
    sprite->yOrigin = yorigin;
}

void FillTarget(const LayerBackground* b) {
    Matrix world, view, projection;
    GR_GetMatrix(MATRIX_WORLD, world);
    GR_GetMatrix(MATRIX_VIEW, view);
    GR_GetMatrix(MATRIX_PROJECTION, projection);
    const Matrix identity = Matrix_Identity();
    // With identity matrices the vertex positions are clip coordinates, so corners at -1 and 1
    // cover the target wherever the camera is.
    GR_SetMatrices(&identity, &identity, &identity);
    RenderStateManager::PushStates();
    RenderStateManager::SetRenderState(RS_CULLMODE, 0);
    RenderStateManager::SetRenderState(RS_FOGENABLE, 0);
    // Clamped before the shift, so that too large a value cannot spill out of the top byte: 1.5
    // gives 382, limited to 255.
    const uint32_t alpha = uint32_t(std::clamp(int32_t(b->alpha * 255.0f), 0, 255));
    const uint32_t colour = alpha << 24 | (uint32_t(b->blend) & 0xFFFFFF);
    // With a shader pending, the quad carries texture coordinates and the default texture;
    // otherwise position and colour are enough.
    if (Shader_GetPending() && g_DefaultStageTexture) {
        auto* v = static_cast<TexturedVertex*>(VertexBuilder_Reserve(
            PRIMITIVE_TRIANGLESTRIP, g_DefaultStageTexture, VERTEX_FORMAT_TEXTURED, 4));
        v[0] = {0.0f, 0.0f, colour, -1.0f, 1.0f, 1.0f};
        v[1] = {1.0f, 0.0f, colour, 1.0f, 1.0f, 1.0f};
        v[2] = {0.0f, 1.0f, colour, -1.0f, -1.0f, 1.0f};
        v[3] = {1.0f, 1.0f, colour, 1.0f, -1.0f, 1.0f};
    } else {
        auto* v = static_cast<ColourVertex*>(
            VertexBuilder_Reserve(PRIMITIVE_TRIANGLESTRIP, nullptr, VERTEX_FORMAT_COLOUR, 4));
        v[0] = {-1.0f, 1.0f, 1.0f, colour};
        v[1] = {1.0f, 1.0f, 1.0f, colour};
        v[2] = {-1.0f, -1.0f, 1.0f, colour};
        v[3] = {1.0f, -1.0f, 1.0f, colour};
    }
    // Must come before the matrices and states are restored, or the waiting quad would be drawn
    // with the camera's matrices.
    VertexBuilder_Flush();
    GR_SetMatrices(&world, &view, &projection);
    RenderStateManager::PopStates(false);
}

} // namespace

void Layer_DrawBackground(const CLayer* layer, CLayerBackgroundElement* element) {
    const LayerBackground* b = element->background;
    if (!b || !b->visible) return;
    // Any number without an existing sprite leads to the fill, not just -1.
    if (Sprite_Exists(b->sprite))
        DrawSprite(layer, b, Sprite_Get(b->sprite));
    else
        FillTarget(b);
}
