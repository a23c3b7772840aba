// Ellipses, circles and rounded rectangles, from the circle precision's tables.
#include <algorithm>
#include <cmath>

#include "runner/core/memory/string_nursery.h"
#include "runner/draw/primitives/circle_precision.h"
#include "runner/draw/primitives/primitive_vertex.h"
#include "runner/draw/primitives/primitives.h"
#include "runner/draw/state/draw_colour.h"
#include "runner/draw/state/draw_depth.h"
#include "runner/gfx/vertex/vertex_batch.h"

namespace {

// Turns boxes into ring points by scaling the shared cosine and sine tables, then writes them to
// the batch as a line strip or as triangles around the centre. The public forms choose the box and
// the colour words and end in GR_Draw_EllipseGeneral or GR_Draw_RoundRectGeneral, which add the
// primitive offset once and use the colours as given. The ellipse writes straight into the batch;
// the rounded rectangle first gathers its points in scratch memory, so that fill and outline walk
// the same ring.
struct Point {
    float x, y;
};

// Right and bottom move a hair outwards when they are whole numbers.
void OrderBox(float& x1, float& y1, float& x2, float& y2) {
    // All four inputs are read before a reference is written, as the results overwrite them. A box
    // from 30 to 10 comes out as 10 to 30.01.
    const float left = std::min(x1, x2), right = std::max(x1, x2);
    const float top = std::min(y1, y2), bottom = std::max(y1, y2);
    x1 = left;
    y1 = top;
    x2 = right == std::floor(right) ? right + 0.01f : right;
    y2 = bottom == std::floor(bottom) ? bottom + 0.01f : bottom;
}

} // namespace

void GR_Draw_EllipseGeneral(float x1, float y1, float x2, float y2, uint32_t centre, uint32_t edge,
                            bool outline) {
    const float X1 = x1 + PRIMITIVE_OFFSET_X, Y1 = y1 + PRIMITIVE_OFFSET_Y;
    const float X2 = x2 + PRIMITIVE_OFFSET_X, Y2 = y2 + PRIMITIVE_OFFSET_Y;
    // fabs lets the corners come in either order, so a circle of negative radius draws like its
    // positive twin.
    const float rx = std::fabs((X1 - X2) * 0.5f), ry = std::fabs((Y1 - Y2) * 0.5f);
    const float cx = (X1 + X2) * 0.5f, cy = (Y1 + Y2) * 0.5f;
    const int32_t n = GR_Draw_GetCirclePrecision();
    const float* c = GR_Draw_CosTable();
    const float* s = GR_Draw_SinTable();
    const float z = Draw_GetDepth();
    if (outline) {
        // n segments need n + 1 points. Index n is read, so the tables must hold n + 1 entries,
        // the last repeating the first for the ring to close.
        ColourVertex* v = Prim_ReserveColour(PRIMITIVE_LINESTRIP, uint32_t(n + 1));
        for (int32_t i = 0; i <= n; ++i)
            Prim_Set(v[i], rx * c[i] + cx, ry * s[i] + cy, z, edge);
        return;
    }
    ColourVertex* v = Prim_ReserveColour(PRIMITIVE_TRIANGLELIST, uint32_t(3 * n));
    for (int32_t i = 0; i < n; ++i) {
        Prim_Set(v[3 * i], cx, cy, z, centre);
        Prim_Set(v[3 * i + 1], rx * c[i] + cx, ry * s[i] + cy, z, edge);
        Prim_Set(v[3 * i + 2], rx * c[i + 1] + cx, ry * s[i + 1] + cy, z, edge);
    }
}

void GR_Draw_Ellipse(float x1, float y1, float x2, float y2, bool outline) {
    GR_Draw_EllipseGeneral(x1, y1, x2, y2, GR_Draw_GetColour(), GR_Draw_GetColour(), outline);
}

void GR_Draw_EllipseColour(float x1, float y1, float x2, float y2, uint32_t centre, uint32_t edge,
                           bool outline) {
    GR_Draw_EllipseGeneral(x1, y1, x2, y2, GR_Draw_WithAlpha(centre), GR_Draw_WithAlpha(edge),
                           outline);
}

void GR_Draw_Circle(float x, float y, float r, bool outline) {
    GR_Draw_Ellipse(x - r, y - r, x + r, y + r, outline);
}

void GR_Draw_CircleColour(float x, float y, float r, uint32_t centre, uint32_t edge, bool outline) {
    GR_Draw_EllipseColour(x - r, y - r, x + r, y + r, centre, edge, outline);
}

void GR_Draw_RoundRectGeneral(float x1, float y1, float x2, float y2, float xr, float yr,
                              uint32_t centre, uint32_t edge, bool outline) {
    const float X1 = x1 + PRIMITIVE_OFFSET_X, Y1 = y1 + PRIMITIVE_OFFSET_Y;
    const float X2 = x2 + PRIMITIVE_OFFSET_X, Y2 = y2 + PRIMITIVE_OFFSET_Y;
    const float w = std::fabs(X2 - X1), h = std::fabs(Y2 - Y1);
    const float cx = (X1 + X2) * 0.5f, cy = (Y1 + Y2) * 0.5f;
    // A corner wider than the box is cut to the box. With w = 100 and xr = 20, hw is 50 - 10 = 40,
    // and the corner's own 10 reach the side at 50; from xr = 100 on, hw is 0 and no straight top
    // or bottom is left.
    const float rx = std::min(w, xr), ry = std::min(h, yr);
    const float hw = w * 0.5f - rx * 0.5f, hh = h * 0.5f - ry * 0.5f;
    const int32_t n = GR_Draw_GetCirclePrecision();
    const float* c = GR_Draw_CosTable();
    const float* s = GR_Draw_SinTable();
    // One centre, n + 4 ring points and one closing point. With n = 24 each quarter takes 7
    // indices, so 28 + 2 = 30.
    const int32_t count = n + 6;
    auto* p = static_cast<Point*>(Nursery_Alloc(int32_t(sizeof(Point)) * count));
    int32_t k = 0;
    p[k++] = {cx, cy};
    const Point corners[4] = {
        {cx + hw, cy + hh}, {cx - hw, cy + hh}, {cx - hw, cy - hh}, {cx + hw, cy - hh}};
    // Both bounds are inclusive: neighbouring corners share a table index, and the two points it
    // gives around different corner centres are the ends of a straight side.
    for (int32_t q = 0; q < 4; ++q)
        for (int32_t i = q * n / 4; i <= (q + 1) * n / 4; ++i)
            p[k++] = {rx * c[i] * 0.5f + corners[q].x, ry * s[i] * 0.5f + corners[q].y};
    // p[0] is the centre, so the ring starts and closes at p[1].
    p[k++] = p[1];
    const float z = Draw_GetDepth();
    const int32_t ring = n + 4;
    if (outline) {
        TexturedVertex* v = Prim_ReserveTextured(PRIMITIVE_LINESTRIP, uint32_t(ring + 1));
        for (int32_t i = 0; i <= ring; ++i)
            Prim_Set(v[i], p[i + 1].x, p[i + 1].y, z, edge);
    } else {
        TexturedVertex* v = Prim_ReserveTextured(PRIMITIVE_TRIANGLELIST, uint32_t(3 * ring));
        for (int32_t i = 1; i <= ring; ++i) {
            Prim_Set(v[3 * (i - 1)], p[0].x, p[0].y, z, centre);
            Prim_Set(v[3 * (i - 1) + 1], p[i].x, p[i].y, z, edge);
            Prim_Set(v[3 * (i - 1) + 2], p[i + 1].x, p[i + 1].y, z, edge);
        }
    }
    Nursery_Release(p);
}

void GR_Draw_RoundRect(float x1, float y1, float x2, float y2, float xr, float yr, bool outline) {
    // GR_Draw_RoundRectGeneral takes corners in either order but does not move whole edges, so
    // that happens here.
    OrderBox(x1, y1, x2, y2);
    GR_Draw_RoundRectGeneral(x1, y1, x2, y2, xr, yr, GR_Draw_GetColour(), GR_Draw_GetColour(),
                             outline);
}

void GR_Draw_RoundRectColour(float x1, float y1, float x2, float y2, float xr, float yr,
                             uint32_t centre, uint32_t edge, bool outline) {
    OrderBox(x1, y1, x2, y2);
    GR_Draw_RoundRectGeneral(x1, y1, x2, y2, xr, yr, GR_Draw_WithAlpha(centre),
                             GR_Draw_WithAlpha(edge), outline);
}
