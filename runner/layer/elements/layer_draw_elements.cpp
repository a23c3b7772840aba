// The sprite, tile and text-item drawers of the layer pass.
#include "runner/core/values/double_saturate.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/gfx/state/matrix.h"
#include "runner/gfx/state/view_matrices.h"
#include "runner/layer/elements/text_item.h"
#include "runner/layer/layers/layer.h"
#include "runner/layer/layers/layer_draw.h"

#include <algorithm>

namespace {

// Whether the box from (x, y) to (x + w, y + h) meets the view bounds; w and h may be negative.
bool BoxInView(float x, float y, float w, float h) {
    // A negative extent puts the far edge before the near one, so the edges are sorted first: x =
    // 10 with w = -4 gives left 6 and right 10. Touching a bound counts as in view.
    const float left = std::min(x, x + w), right = std::max(x, x + w);
    const float top = std::min(y, y + h), bottom = std::max(y, y + h);
    const ViewBounds& v = g_ViewBounds;
    return right >= v.left && bottom >= v.top && left <= v.right && top <= v.bottom;
}

// The offsets sit in row 3, so in a product the left-hand matrix acts on a point first.
Matrix Translation(float x, float y) {
    Matrix m = Matrix_Identity();
    m.m[3][0] = x;
    m.m[3][1] = y;
    return m;
}

} // namespace

void Layer_DrawSprite(const CLayer* layer, const CLayerSpriteElement* e) {
    if (!Sprite_Exists(e->sprite)) return;
    Sprite_Get(e->sprite)->Draw(e->index, e->x + layer->x, e->y + layer->y, e->xscale, e->yscale,
                                e->angle, uint32_t(e->blend), e->alpha);
}

void Layer_DrawTile(const CLayer* layer, const CLayerTileElement* e) {
    if (!e->visible || !Sprite_Exists(e->sprite)) return;
    if (!BoxInView(e->x, e->y, float(e->width) * e->xscale, float(e->height) * e->yscale)) return;
    Sprite_Get(e->sprite)->DrawPart(0, float(e->left), float(e->top), float(e->width),
                                    float(e->height), e->x + layer->x, e->y + layer->y, e->xscale,
                                    e->yscale, uint32_t(e->blend), e->alpha);
}

void Layer_DrawText(const CLayer*, const CLayerTextElement* e) {
    if (!e || !e->text) return;
    // The steps are joined in the order origin, scale, rotation, position, so scaling and turning
    // happen about the origin point. With origin 8, scale 2 and x 100, the text's 18 goes to 10,
    // then 20, then 120.
    Matrix transform = Matrix_Identity();
    // Stays false when the values are all neutral; the world matrix is then neither changed nor
    // put back.
    bool any = false;
    auto then = [&](const Matrix& m) {
        Matrix_MultiplyCopy(transform, transform, m);
        any = true;
    };
    if (e->xorigin != 0 || e->yorigin != 0) then(Translation(-e->xorigin, -e->yorigin));
    if (e->xscale != 1 || e->yscale != 1) {
        Matrix scale = Matrix_Identity();
        scale.m[0][0] = e->xscale;
        scale.m[1][1] = e->yscale;
        then(scale);
    }
    if (e->angle != 0) {
        Matrix rotation;
        Matrix_BuildRotationZ(rotation, e->angle);
        then(rotation);
    }
    if (e->x != 0 || e->y != 0) then(Translation(e->x, e->y));
    Matrix world;
    GR_GetMatrix(MATRIX_WORLD, world);
    if (any) {
        Matrix combined;
        // The item's transform goes on the left, so it applies before the world matrix that was
        // already set.
        Matrix_Multiply(combined, transform, world);
        GR_SetMatrix(MATRIX_WORLD, combined);
    }
    Text_DrawItem(e->text, e->font, uint32_t(e->blend), e->alpha,
                  float(Double_SaturateInt32(e->frameWidth)),
                  float(Double_SaturateInt32(e->frameHeight)), e->alignment, e->wrap,
                  e->charSpacing, e->lineSpacing, 0.0f, nullptr, false);
    // The saved matrix goes back so that whatever is drawn next does not inherit this item's
    // placement.
    if (any) GR_SetMatrix(MATRIX_WORLD, world);
}
