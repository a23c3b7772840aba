// Nine-slice drawing: the frame cut into a 3 x 3 grid by the four borders; the corners keep their
// pixel size, the edges and the centre fill the rest, stretched or tiled by their modes.
#include <algorithm>
#include <cmath>
#include <vector>

#include "runner/draw/sprites/nine_slice_data.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/draw/state/draw_depth.h"
#include "runner/gfx/pages/texture_page_entry.h"
#include "runner/gfx/textures/texture_quad.h"
#include "runner/gfx/textures/texture_table.h"
#include "runner/gfx/vertex/vertex_batch.h"

namespace {

enum TileMode : int32_t { STRETCH = 0, REPEAT = 1, MIRROR = 2, HIDDEN = 4 };

// A quad in target pixels relative to the draw's top-left, with frame coordinates.
struct SliceQuad {
    float x0, y0, x1, y1; // target
    float a0, b0, a1, b1; // frame x at x0 and x1, frame y at y0 and y1
};

// The part of the frame held on the texture.
struct Stored {
    float x, y, w, h;
};

// One axis of a tiled cell: the visible pieces of the copies as target and frame ranges.
struct Piece {
    float t0, t1, f0, f1;
};

std::vector<Piece> Pieces(float f0, float f1, float t0, float t1, float crop, float cropSize,
                          int32_t mode) {
    std::vector<Piece> out;
    const float size = f1 - f0;
    const float start = std::max(crop - f0, 0.0f);
    const float end = std::min(size, crop + cropSize - f0);
    if (!(start < end) || !(size > 0.0f)) return out;
    const auto copies = mode == REPEAT || mode == MIRROR ? int32_t(std::ceil((t1 - t0) / size)) : 1;
    for (int32_t k = 0; k < copies; ++k) {
        const bool flipped = mode == MIRROR && (k & 1);
        const float base = t0 + float(k) * size;
        // Visible part of the copy in target pixels and the frame x at its two ends.
        float p0 = base + (flipped ? size - end : start);
        float p1 = base + (flipped ? size - start : end);
        float q0 = flipped ? f0 + end : f0 + start;
        float q1 = flipped ? f0 + start : f0 + end;
        if (p0 >= t1) break;
        if (p1 > t1) {
            q1 = q0 + (q1 - q0) * (t1 - p0) / (p1 - p0);
            p1 = t1;
        }
        out.push_back({p0, p1, q0, q1});
    }
    return out;
}

// One cell's quads.
void Cell(float fx0, float fx1, float fy0, float fy1, float tx0, float tx1, float ty0, float ty1,
          int32_t mode, const Stored& s, std::vector<SliceQuad>& out) {
    if (mode == HIDDEN || fx0 >= fx1 || fy0 >= fy1) return;
    if (s.x > fx1 || s.y > fy1 || fx0 - s.x > s.w || fy0 - s.y > s.h) return;
    if (mode == STRETCH) {
        if (s.x > fx0) {
            tx0 += (s.x - fx0) / (fx1 - fx0) * (tx1 - tx0);
            fx0 = s.x;
        }
        if (fx1 - s.x > s.w) {
            tx1 -= (fx1 - s.x - s.w) / (fx1 - fx0) * (tx1 - tx0);
            fx1 = s.x + s.w;
        }
        if (s.y > fy0) {
            ty0 += (s.y - fy0) / (fy1 - fy0) * (ty1 - ty0);
            fy0 = s.y;
        }
        if (fy1 - s.y > s.h) {
            ty1 -= (fy1 - s.y - s.h) / (fy1 - fy0) * (ty1 - ty0);
            fy1 = s.y + s.h;
        }
        if (tx0 < tx1 && ty0 < ty1) out.push_back({tx0, ty0, tx1, ty1, fx0, fy0, fx1, fy1});
        return;
    }
    const std::vector<Piece> columns = Pieces(fx0, fx1, tx0, tx1, s.x, s.w, mode);
    const std::vector<Piece> rows = Pieces(fy0, fy1, ty0, ty1, s.y, s.h, mode);
    for (const Piece& r : rows)
        for (const Piece& c : columns)
            out.push_back({c.t0, r.t0, c.t1, r.t1, c.f0, r.f0, c.f1, r.f1});
}

} // namespace

void CSprite::DrawNineSlice(float frame, float x, float y, float w, float h, float angle,
                            uint32_t colour, float alpha, bool ignoreOrigin) {
    const CNineSliceData& n = *nineSlice;
    const int32_t f = DrawFrame(frame, false);
    if (kind != SPRITE_KIND_BITMAP || f < 0) return;
    const TPE* e = GetFrameTPE(f);
    const TextureRecord* row = e ? GR_Texture_Get(e->texture, false, false, false, true) : nullptr;
    if (!row || !row->gpu) return;

    const float sw = float(width), sh = float(height);
    const float W = std::fabs(w), H = std::fabs(h);
    const float sx = w < 0.0f ? -1.0f : 1.0f, sy = h < 0.0f ? -1.0f : 1.0f;
    float L = float(n.left), T = float(n.top), R = float(n.right), B = float(n.bottom);
    const float Mw = sw - L - R, Mh = sh - T - B;
    // Borders that leave no middle give it no size.
    float fx = Mw > 0.0f ? (W - L - R) / Mw : 0.0f;
    float fy = Mh > 0.0f ? (H - T - B) / Mh : 0.0f;
    if (L > W) {
        L = W, R = 0.0f, fx = 0.0f;
    } else if (L + R > W) {
        R = W - L, fx = 0.0f;
    }
    if (T > H) {
        T = H, B = 0.0f, fy = 0.0f;
    } else if (T + B > H) {
        B = H - T, fy = 0.0f;
    }
    const float fcol[4] = {0.0f, L, L + Mw, L + Mw + R};
    const float tcol[4] = {0.0f, L, L + Mw * fx, L + Mw * fx + R};
    const float frow[4] = {0.0f, T, T + Mh, T + Mh + B};
    const float trow[4] = {0.0f, T, T + Mh * fy, T + Mh * fy + B};
    const int32_t modes[3][3] = {{STRETCH, n.tileMode[1], STRETCH},
                                 {n.tileMode[0], n.tileMode[4], n.tileMode[2]},
                                 {STRETCH, n.tileMode[3], STRETCH}};
    const Stored stored{float(e->xOffset), float(e->yOffset), float(e->targetWidth),
                        float(e->targetHeight)};
    std::vector<SliceQuad> quads;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            Cell(fcol[c], fcol[c + 1], frow[r], frow[r + 1], tcol[c], tcol[c + 1], trow[r],
                 trow[r + 1], modes[r][c], stored, quads);
    if (quads.empty()) return;

    const float ox = ignoreOrigin || sw <= 0.0f ? 0.0f : W / sw * float(xOrigin) * sx;
    const float oy = ignoreOrigin || sh <= 0.0f ? 0.0f : H / sh * float(yOrigin) * sy;
    const float a = angle * 0.017453292f;
    const float ca = angle == 0.0f ? 1.0f : std::cos(a), sa = angle == 0.0f ? 0.0f : std::sin(a);
    const int32_t alphaByte = std::clamp(int32_t(alpha * 255.0f), 0, 255);
    const uint32_t word = (uint32_t(alphaByte) << 24) | (colour & 0xFFFFFF);
    const float z = Draw_GetDepth();
    // Frame coordinates to texture coordinates through the page rectangle.
    const float rx = e->width > 0 ? stored.w / float(e->width) : 1.0f;
    const float ry = e->height > 0 ? stored.h / float(e->height) : 1.0f;
    auto u = [&](float fxv) { return (float(e->x) + (fxv - stored.x) / rx) * row->invWidth; };
    auto v = [&](float fyv) { return (float(e->y) + (fyv - stored.y) / ry) * row->invHeight; };
    auto vertex = [&](TexturedVertex& out, float px, float py, float tu, float tv) {
        px = px * sx - ox;
        py = py * sy - oy;
        out = {tu, tv, word, px * ca + py * sa + x, -px * sa + py * ca + y, z};
    };
    const bool flip = (sx < 0.0f) != (sy < 0.0f);
    // Corners ordered so that the quads split along the same diagonal, facing the same way.
    const size_t perBatch = std::max<size_t>(VertexBuilder_GetMaxVerts() / 4, 1);
    for (size_t first = 0; first < quads.size(); first += perBatch) {
        const size_t count = std::min(perBatch, quads.size() - first);
        auto* out = static_cast<TexturedVertex*>(
            VertexBuilder_ReserveQuads(row->gpu, VERTEX_FORMAT_TEXTURED, uint32_t(count)));
        if (!out) return;
        for (size_t i = 0; i < count; ++i, out += 4) {
            const SliceQuad& q = quads[first + i];
            const float u0 = u(q.a0), u1 = u(q.a1), v0 = v(q.b0), v1 = v(q.b1);
            vertex(out[0], q.x1, q.y0, u1, v0);
            vertex(out[flip ? 3 : 1], q.x1, q.y1, u1, v1);
            vertex(out[2], q.x0, q.y1, u0, v1);
            vertex(out[flip ? 1 : 3], q.x0, q.y0, u0, v0);
        }
    }
}
