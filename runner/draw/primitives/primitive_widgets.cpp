// Arrows, bevelled buttons and health bars, made of the other shapes.
#include <algorithm>
#include <cmath>

#include "runner/draw/primitives/primitive_vertex.h"
#include "runner/draw/primitives/primitives.h"
#include "runner/draw/state/colour_arith.h"
#include "runner/draw/state/draw_colour.h"
#include "runner/draw/state/draw_depth.h"
#include "runner/gfx/vertex/vertex_batch.h"

// Composes arrows, buttons and health bars from simpler shapes. The arrow writes its own shaft and
// head and adds the offset itself; the button and the bar call the triangle and rectangle
// functions, which add offset and alpha for them. Later parts are meant to lie over earlier ones,
// so the order of calls matters.
void GR_Draw_Arrow(float x1, float y1, float x2, float y2, float size) {
    const float dx = x2 - x1, dy = y2 - y1;
    const float len = std::sqrt(dx * dx + dy * dy);
    if (len == 0.0f) return;
    // The head is never longer than the shaft.
    const float s = std::min(len, size);
    const float ax = dx * s / len, ay = dy * s / len;
    const uint32_t c = GR_Draw_GetColour();
    const float z = Draw_GetDepth();
    ColourVertex* shaft = Prim_ReserveColour(PRIMITIVE_LINELIST, 2);
    Prim_Set(shaft[0], x1 + PRIMITIVE_OFFSET_X, y1 + PRIMITIVE_OFFSET_Y, z, c);
    Prim_Set(shaft[1], x2 + PRIMITIVE_OFFSET_X, y2 + PRIMITIVE_OFFSET_Y, z, c);
    TexturedVertex* head = Prim_ReserveTextured(PRIMITIVE_TRIANGLELIST, 3);
    // The head's base lies s behind the tip and reaches s / 3 to each side. From (0, 0) to (30, 0)
    // with size 12, the tip is (31, 1) and the base corners are (19, 5) and (19, -3).
    Prim_Set(head[0], x2 - ax - ay / 3.0f + 1.0f, y2 - ay + ax / 3.0f + 1.0f, z, c);
    Prim_Set(head[1], x2 + 1.0f, y2 + 1.0f, z, c);
    Prim_Set(head[2], x2 - ax + ay / 3.0f + 1.0f, y2 - ay - ax / 3.0f + 1.0f, z, c);
}

void GR_Draw_Button(float x1, float y1, float x2, float y2, bool up) {
    const uint32_t light = up ? 0xFFFFFF : 0x808080;
    const uint32_t dark = up ? 0x808080 : 0xFFFFFF;
    // The two triangles meet on the diagonal, light at top and left, dark at bottom and right; up
    // = false swaps the shades.
    GR_Draw_TriangleColour(x1, y1, x2, y1, x1, y2, light, light, light, false);
    GR_Draw_TriangleColour(x1, y2, x2, y1, x2, y2, dark, dark, dark, false);
    const uint32_t c = GR_Draw_GetColour();
    // Drawn last, the face covers the middle and leaves the rims as the bevel.
    GR_Draw_RectangleColour(x1 + 2, y1 + 2, x2 - 2, y2 - 2, c, c, c, c, false);
}

void GR_Draw_Healthbar(float x1, float y1, float x2, float y2, float amount, uint32_t back,
                       uint32_t min, uint32_t mid, uint32_t max, int32_t direction, bool showBack,
                       bool showBorder) {
    if (showBack) {
        GR_Draw_RectangleColour(x1, y1, x2, y2, back, back, back, back, false);
        if (showBorder) GR_Draw_RectangleColour(x1, y1, x2, y2, 0, 0, 0, 0, true);
    }
    amount = std::clamp(amount, 0.0f, 100.0f);
    // An empty bar keeps its back but gets no fill or second border.
    if (!(amount > 0.0f)) return;
    const float f = amount / 100.0f;
    // The direction picks the edge that stays fixed: 1 right, 2 top, 3 bottom, others left. With x
    // from 0 to 200 and amount 25, direction 1 moves x1 to 150.
    switch (direction) {
    case 1:
        x1 = x2 - (x2 - x1) * f;
        break;
    case 2:
        y2 = y1 + (y2 - y1) * f;
        break;
    case 3:
        y1 = y2 - (y2 - y1) * f;
        break;
    default:
        x2 = x1 + (x2 - x1) * f;
        break;
    }
    // Two blends that meet at mid: 25 is halfway from min to mid, 75 halfway from mid to max.
    const uint32_t c = amount > 50.0f ? Colour_Merge(mid, max, (amount - 50.0f) / 50.0f)
                                      : Colour_Merge(min, mid, amount / 50.0f);
    GR_Draw_RectangleColour(x1, y1, x2, y2, c, c, c, c, false);
    if (showBorder) GR_Draw_RectangleColour(x1, y1, x2, y2, 0, 0, 0, 0, true);
}
