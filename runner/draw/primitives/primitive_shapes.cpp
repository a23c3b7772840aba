// Points, lines, lines with a width, rectangles and triangles.
#include <cmath>
#include <utility>

#include "runner/draw/primitives/primitive_vertex.h"
#include "runner/draw/primitives/primitives.h"
#include "runner/draw/state/draw_colour.h"
#include "runner/draw/state/draw_depth.h"
#include "runner/gfx/vertex/vertex_batch.h"

namespace {

// Builds points, lines, rectangles and triangles as vertices in the batch. The public functions
// only settle the colours, either the current colour or given ones passed through
// GR_Draw_WithAlpha, and most hand over to a helper ending in Words, which takes finished colour
// words. Each helper reads the drawing depth once, reserves an exact number of vertices and fills
// all of them. Plain points and lines use the colour layout, rectangles and triangles the textured
// one.
constexpr float OX = PRIMITIVE_OFFSET_X;
constexpr float OY = PRIMITIVE_OFFSET_Y;

// Whole numbers move a hair outwards, so that the far edge's pixels are covered.
float PastWhole(float v) {
    // 21 becomes 21.01 and 20.5 stays; negative whole numbers also move up, -3 to -2.99.
    return v == std::floor(v) ? v + 0.01f : v;
}

// Draws the line as a quad of two triangles, with square ends that stop at the end points. The
// colours run along the length, w1 at the first end and w2 at the second.
void LineWidthWords(float x1, float y1, float x2, float y2, float width, uint32_t w1, uint32_t w2) {
    const float len = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
    // Leaves before the divisions by len and before room is reserved, so a line without length
    // adds nothing to the batch.
    if (len == 0.0f) return;
    const float X1 = x1 + OX, Y1 = y1 + OY, X2 = x2 + OX, Y2 = y2 + OY;
    const float h = width * 0.5f;
    // (a, b) is the line's direction scaled to half the width; (-b, a) and (b, -a) are the steps
    // to its two sides. From (0, 0) to (10, 0) with width 4, a is 2 and b is 0, so the quad spans
    // x 1 to 11 and y -1 to 3.
    const float a = (X2 - X1) * h / len;
    const float b = (Y2 - Y1) * h / len;
    const float z = Draw_GetDepth();
    ColourVertex* v = Prim_ReserveColour(PRIMITIVE_TRIANGLELIST, 6);
    Prim_Set(v[0], X1 - b, Y1 + a, z, w1);
    Prim_Set(v[1], X2 - b, Y2 + a, z, w2);
    Prim_Set(v[2], X2 + b, Y2 - a, z, w2);
    Prim_Set(v[3], X2 + b, Y2 - a, z, w2);
    Prim_Set(v[4], X1 + b, Y1 - a, z, w1);
    Prim_Set(v[5], X1 - b, Y1 + a, z, w1);
}

// Unlike the wide line, a line without length still writes its two vertices.
void LineWords(float x1, float y1, float x2, float y2, uint32_t w1, uint32_t w2) {
    const float z = Draw_GetDepth();
    ColourVertex* v = Prim_ReserveColour(PRIMITIVE_LINELIST, 2);
    Prim_Set(v[0], x1 + OX, y1 + OY, z, w1);
    Prim_Set(v[1], x2 + OX, y2 + OY, z, w2);
}

void RectangleWords(float x1, float y1, float x2, float y2, const uint32_t w[4], bool outline) {
    // Only the second corner gets the offset: a box from 10 to 20 spans 10 to 21, then 21.01 after
    // PastWhole.
    float left = x1, top = y1, right = x2 + OX, bottom = y2 + OY;
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    // Must follow the swaps, so that the greater edge is the one that moves.
    right = PastWhole(right);
    bottom = PastWhole(bottom);
    const float z = Draw_GetDepth();
    // Corners run top left, top right, bottom right, bottom left, and w follows the same order.
    // After the swaps a colour belongs to a position, not to the corner the caller named first.
    const float xs[4] = {left, right, right, left};
    const float ys[4] = {top, top, bottom, bottom};
    if (!outline) {
        // Two triangles sharing the diagonal from corner 0 to corner 2.
        static const int kOrder[6] = {0, 1, 2, 2, 3, 0};
        TexturedVertex* v = Prim_ReserveTextured(PRIMITIVE_TRIANGLELIST, 6);
        for (int k = 0; k < 6; ++k)
            Prim_Set(v[k], xs[kOrder[k]], ys[kOrder[k]], z, w[kOrder[k]]);
        return;
    }
    // The fifth vertex wraps to corner 0 and closes the outline. The strip is filled before the
    // points are reserved, so its pointer is not used after a later reserve.
    TexturedVertex* strip = Prim_ReserveTextured(PRIMITIVE_LINESTRIP, 5);
    for (int k = 0; k < 5; ++k)
        Prim_Set(strip[k], xs[k % 4], ys[k % 4], z, w[k % 4]);
    // The corner pixels, which the strip's ends may leave out.
    TexturedVertex* points = Prim_ReserveTextured(PRIMITIVE_POINTLIST, 4);
    for (int k = 0; k < 4; ++k)
        Prim_Set(points[k], xs[k], ys[k], z, w[k]);
}

void TriangleWords(float x1, float y1, float x2, float y2, float x3, float y3, const uint32_t w[3],
                   bool outline) {
    const float z = Draw_GetDepth();
    const float xs[3] = {x1 + OX, x2 + OX, x3 + OX};
    const float ys[3] = {y1 + OY, y2 + OY, y3 + OY};
    // An outline needs a fourth vertex, which k % 3 turns back into the first.
    const uint32_t n = outline ? 4 : 3;
    TexturedVertex* v =
        Prim_ReserveTextured(outline ? PRIMITIVE_LINESTRIP : PRIMITIVE_TRIANGLELIST, n);
    for (uint32_t k = 0; k < n; ++k)
        Prim_Set(v[k], xs[k % 3], ys[k % 3], z, w[k % 3]);
}

} // namespace

void GR_Draw_Point(float x, float y) {
    ColourVertex* v = Prim_ReserveColour(PRIMITIVE_POINTLIST, 1);
    Prim_Set(v[0], x + OX, y + OY, Draw_GetDepth(), GR_Draw_GetColour());
}

void GR_Draw_PointColour(float x, float y, uint32_t colour) {
    ColourVertex* v = Prim_ReserveColour(PRIMITIVE_POINTLIST, 1);
    Prim_Set(v[0], x + OX, y + OY, Draw_GetDepth(), GR_Draw_WithAlpha(colour));
}

void GR_Draw_Line(float x1, float y1, float x2, float y2) {
    LineWords(x1, y1, x2, y2, GR_Draw_GetColour(), GR_Draw_GetColour());
}

void GR_Draw_LineColour(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2) {
    LineWords(x1, y1, x2, y2, GR_Draw_WithAlpha(c1), GR_Draw_WithAlpha(c2));
}

void GR_Draw_LineWidth(float x1, float y1, float x2, float y2, float width) {
    LineWidthWords(x1, y1, x2, y2, width, GR_Draw_GetColour(), GR_Draw_GetColour());
}

void GR_Draw_LineWidthColour(float x1, float y1, float x2, float y2, float width, uint32_t c1,
                             uint32_t c2) {
    LineWidthWords(x1, y1, x2, y2, width, GR_Draw_WithAlpha(c1), GR_Draw_WithAlpha(c2));
}

void GR_Draw_Rectangle(float x1, float y1, float x2, float y2, bool outline) {
    // The current colour goes through GR_Draw_WithAlpha in the call below, whereas
    // GR_Draw_Triangle uses it as it is.
    const uint32_t c = GR_Draw_GetColour();
    GR_Draw_RectangleColour(x1, y1, x2, y2, c, c, c, c, outline);
}

void GR_Draw_RectangleColour(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2,
                             uint32_t c3, uint32_t c4, bool outline) {
    const uint32_t w[4] = {GR_Draw_WithAlpha(c1), GR_Draw_WithAlpha(c2), GR_Draw_WithAlpha(c3),
                           GR_Draw_WithAlpha(c4)};
    RectangleWords(x1, y1, x2, y2, w, outline);
}

void GR_Draw_Triangle(float x1, float y1, float x2, float y2, float x3, float y3, bool outline) {
    const uint32_t c = GR_Draw_GetColour();
    const uint32_t w[3] = {c, c, c};
    TriangleWords(x1, y1, x2, y2, x3, y3, w, outline);
}

void GR_Draw_TriangleColour(float x1, float y1, float x2, float y2, float x3, float y3, uint32_t c1,
                            uint32_t c2, uint32_t c3, bool outline) {
    const uint32_t w[3] = {GR_Draw_WithAlpha(c1), GR_Draw_WithAlpha(c2), GR_Draw_WithAlpha(c3)};
    TriangleWords(x1, y1, x2, y2, x3, y3, w, outline);
}
