// Drawing a vector sprite's frame: the draw matrix from origin, scales, angle and position, the
// display objects in depth order, and clip objects that mask the objects above them through the
// stencil buffer.
#include <algorithm>
#include <cmath>
#include <vector>

#include "runner/draw/gpu/shader_table.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/draw/state/draw_depth.h"
#include "runner/draw/state/draw_enable.h"
#include "runner/draw/vector/vector_draw.h"
#include "runner/draw/vector/vector_shapes.h"
#include "runner/gfx/pages/texture_page_entry.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/gfx/state/view_matrices.h"
#include "runner/gfx/state/viewport.h"
#include "runner/gfx/textures/texture_table.h"

namespace {

// DrawVector draws one frame by walking its objects in stored order, with what they share kept in
// a Frame. A clip object is drawn into the stencil, adding one where it covers, and later objects
// pass where the stencil equals the number of open clips. This needs a stencil of zero under the
// sprite at the start, so clips still open at the end are counted down again before the caller's
// render states return. DrawVectorTiled works out a grid covering an area and calls DrawVector for
// each cell.
constexpr uint32_t kFuncEqual = 3, kFuncAlways = 8;
constexpr uint32_t kOpKeep = 1, kOpIncrement = 7, kOpDecrement = 8;
// Tiling limits: the smallest scale, and the most copies one call draws.
constexpr float kMinTileScale = 0.0001f;
constexpr double kMaxTiles = 1 << 20;

Matrix Translate(float x, float y) {
    Matrix m = Matrix_Identity();
    m.m[3][0] = x;
    m.m[3][1] = y;
    return m;
}

Matrix Scale(float x, float y) {
    Matrix m = Matrix_Identity();
    m.m[0][0] = x;
    m.m[1][1] = y;
    return m;
}

// Reads in the order of application: a point goes through a first, then b.
Matrix Then(const Matrix& a, const Matrix& b) {
    Matrix out;
    Matrix_Multiply(out, a, b);
    return out;
}

// Shape units per screen pixel at the larger of the two axis scales, times the level.
float FringeWidth(const Matrix& combined) {
    Matrix world, view, projection;
    GR_GetMatrix(MATRIX_WORLD, world);
    GR_GetMatrix(MATRIX_VIEW, view);
    GR_GetMatrix(MATRIX_PROJECTION, projection);
    const Matrix m = Then(Then(Then(combined, world), view), projection);
    const float z = Draw_GetDepth();
    float px[3], py[3];
    // The origin and one unit along each axis, so the distances between their projections are the
    // screen lengths of a shape unit.
    const float in[3][2] = {{0, 0}, {1, 0}, {0, 1}};
    for (int i = 0; i < 3; ++i) {
        float w = 1.0f;
        const Vector3 p = Matrix_TransformPoint(m, {in[i][0], in[i][1], z}, &w);
        const float iw = w != 0.0f ? 1.0f / w : 1.0f;
        px[i] = p.x * iw * float(g_Viewport.width);
        py[i] = p.y * iw * float(g_Viewport.height);
    }
    const float l1 = std::hypot(px[1] - px[0], py[1] - py[0]);
    const float l2 = std::hypot(px[2] - px[0], py[2] - py[0]);
    // Halved because clip space is 2 wide across the viewport: a unit spanning 0.01 of it on 800
    // pixels gives 8, which is 4 pixels, and a fringe of level / 4. A shape collapsed to nothing
    // gives 0 and falls back to the level itself.
    const float q = std::max(l1, l2) / 2.0f;
    return g_DrawVectorAntialiasLevel * (q > 0.0f ? 1.0f / q : 1.0f);
}

// Solid fills are drawn textured at the sprite's first page entry while a script shader is set.
VectorSolidTexel SolidTexel(const CSprite& s) {
    VectorSolidTexel t;
    if (!Shader_GetCurrent() || s.frameTPEs.empty() || !s.frameTPEs[0]) return t;
    const TPE& e = *s.frameTPEs[0];
    TextureRecord* row = GR_Texture_Get(e.texture, false, false, false, true);
    if (!row || !row->gpu) return t;
    t.texture = row->gpu;
    // The entry's top left corner in page coordinates: x = 64 on a page 1024 wide gives 0.0625.
    t.u = float(e.x) * row->invWidth;
    t.v = float(e.y) * row->invHeight;
    return t;
}

// Lives for one DrawVector call and refers to the sprite. The two write masks are the caller's,
// kept for MaskWrites.
struct Frame {
    const CSprite& sprite;
    Matrix draw, gradientBase;
    uint32_t colour, colourNoAlpha;
    VectorSolidTexel solid;
    uint32_t colourWrite, depthWrite;
};

void DrawObject(const Frame& f, const VectorObject& o, bool antialias) {
    if (o.drawn == 0) return;
    const std::vector<VectorItem>& items = f.sprite.vectorShapes->items;
    // The reader stores the item index unchecked against the table, so the range is tested here.
    if (o.item < 0 || size_t(o.item) >= items.size()) return;
    const VectorItem& item = items[size_t(o.item)];
    if (item.type != VECTOR_ITEM_SHAPE) return;
    const Matrix combined = Then(o.matrix, f.draw);
    const float fringe = antialias ? FringeWidth(combined) : 0.0f;
    const VectorColours colours{f.colour, f.colourNoAlpha, o.multipliers, o.offsets,
                                o.fringeOffsets};
    VectorShape_BuildVertices(f.sprite, item, combined, fringe, antialias, f.gradientBase, colours,
                              f.solid);
}

void MaskWrites(bool on, const Frame& f) {
    // Switching on brings back the caller's masks, so writes the caller had turned off stay off.
    RenderStateManager::SetRenderState(RS_COLORWRITEENABLE, on ? f.colourWrite : 0);
    RenderStateManager::SetRenderState(RS_ZWRITEENABLE, on ? f.depthWrite : 0);
}

// A clip drawn into the stencil only: counted up when it opens, down when it closes.
void DrawClip(const Frame& f, const VectorObject& o, uint32_t op) {
    // Drawn regardless of the clips already open. Where two clips overlap the count is 2, where
    // one lies alone it is 1, and a reference of 2 keeps just the overlap.
    RenderStateManager::SetRenderState(RS_STENCILFUNC, kFuncAlways);
    RenderStateManager::SetRenderState(RS_STENCILPASS, op);
    MaskWrites(false, f);
    // No fringe, and the same shape and matrix when opening and closing, so closing takes the
    // count off the pixels that opening added it to.
    DrawObject(f, o, false);
}

// Later objects draw where every open clip has drawn.
void TestClips(const Frame& f, uint32_t open) {
    // Has to follow a DrawClip before anything visible is drawn, as that leaves colour and depth
    // writes off.
    RenderStateManager::SetRenderState(RS_STENCILREF, open);
    RenderStateManager::SetRenderState(RS_STENCILFUNC, kFuncEqual);
    RenderStateManager::SetRenderState(RS_STENCILPASS, kOpKeep);
    MaskWrites(true, f);
}

} // namespace

void CSprite::DrawVector(float frame, float xorigin, float yorigin, float x, float y, float xscale,
                         float yscale, float angle, uint32_t colour, float alpha) {
    if (!vectorShapes || vectorShapes->items.empty() || vectorShapes->timeline.frames.empty())
        return;
    const std::vector<VectorFrame>& frames = vectorShapes->timeline.frames;
    // Wraps both ways: with 4 frames, 5.7 gives 1, and -1 leaves -1 as the remainder and becomes
    // 3. The check above rules out a division by zero.
    int64_t f = int64_t(std::floor(frame)) % int64_t(frames.size());
    if (f < 0) f += int64_t(frames.size());
    // The order matters: saved[4] and saved[5] go into the Frame below as the colour and depth
    // write masks.
    static const int32_t kSavedStates[6] = {RS_STENCILREF,  RS_STENCILENABLE,    RS_STENCILFUNC,
                                            RS_STENCILPASS, RS_COLORWRITEENABLE, RS_ZWRITEENABLE};
    uint32_t saved[6];
    for (int i = 0; i < 6; ++i)
        saved[i] = RenderStateManager::GetRenderState(kSavedStates[i]);
    const uint32_t savedU = RenderStateManager::GetSamplerState(0, SS_ADDRESSU);
    const uint32_t savedV = RenderStateManager::GetSamplerState(0, SS_ADDRESSV);

    Matrix rotation;
    Matrix_BuildRotationZ(rotation, angle);
    // Truncated, then clamped: 0.5 gives 127 and 1.5 gives 255. It replaces the top byte of the
    // colour.
    const uint32_t a = uint32_t(std::clamp(int32_t(alpha * 255.0f), 0, 255));
    // Shapes are in twips, so an origin of 16 pixels is taken off as 320 units before the 0.05 in
    // the scale returns to pixels; rotation then turns about the origin, which lands on x, y. The
    // gradient base maps -16384..16384 to 0..1.
    Frame fr{*this,
             Then(Then(Then(Translate(-xorigin / 0.05f, -yorigin / 0.05f),
                            Scale(xscale * 0.05f, yscale * 0.05f)),
                       rotation),
                  Translate(x, y)),
             Then(Scale(1.0f / 32768.0f, 1.0f / 32768.0f), Translate(0.5f, 0.5f)),
             (colour & 0xFFFFFFu) | a << 24,
             colour & 0xFFFFFFu,
             SolidTexel(*this),
             saved[4],
             saved[5]};

    // Pointers into the frame's objects, which must not change while it is drawn.
    std::vector<const VectorObject*> clips;
    for (const VectorObject& o : frames[size_t(f)].objects) {
        // Backwards, so that erasing an entry does not skip another. Clips may close in any order,
        // since the stencil holds a count and not which clip made it.
        for (size_t i = clips.size(); i-- > 0;) {
            // A clip reaches up to and including its clipDepth: with 5, an object at depth 5 is
            // masked and one at 6 closes the clip. Nothing sorts the objects, so this relies on
            // their stored order.
            if (clips[i]->clipDepth >= o.depth) continue;
            DrawClip(fr, *clips[i], kOpDecrement);
            clips.erase(clips.begin() + std::ptrdiff_t(i));
            TestClips(fr, uint32_t(clips.size()));
        }
        // A clip object shapes the stencil and is not itself shown.
        if (o.clipDepth > 0) {
            RenderStateManager::SetRenderState(RS_STENCILENABLE, 1);
            DrawClip(fr, o, kOpIncrement);
            clips.push_back(&o);
            TestClips(fr, uint32_t(clips.size()));
            continue;
        }
        if (clips.empty()) RenderStateManager::SetRenderState(RS_STENCILENABLE, 0);
        DrawObject(fr, o, g_DrawVectorAntialias);
    }
    // TestClips is not needed here, as nothing visible follows before the saved states are put
    // back.
    while (!clips.empty()) {
        DrawClip(fr, *clips.back(), kOpDecrement);
        clips.pop_back();
    }
    for (int i = 0; i < 6; ++i)
        RenderStateManager::SetRenderState(kSavedStates[i], saved[i]);
    RenderStateManager::SetSamplerState(0, SS_ADDRESSU, savedU);
    RenderStateManager::SetSamplerState(0, SS_ADDRESSV, savedV);
}

bool CSprite::DrawVectorTiled(float frame, float x, float y, float xscale, float yscale,
                              bool htiled, bool vtiled, float left, float top, float w, float h,
                              uint32_t colour, float alpha) {
    // As for bitmap tiles, a scale too small to see is refused: its tiles would be countless.
    if (std::fabs(xscale) < kMinTileScale || std::fabs(yscale) < kMinTileScale) return false;
    const float tw = std::fabs(xscale) * float(width), th = std::fabs(yscale) * float(height);
    float ox = float(xOrigin) * xscale, oy = float(yOrigin) * yscale;
    // From here ox is the distance from the tile's left edge to its origin. Mirrored, with width
    // 32, origin 8 and scale -1, it is -8 + 32 = 24: the tile spans x - 24 to x + 8.
    if (xscale < 0.0f) ox += tw;
    if (yscale < 0.0f) oy += th;
    if (!htiled) left = 0.0f;
    if (!vtiled) top = 0.0f;
    float cx = x - left - ox, cy = y - top - oy;
    if (tw > 0.0f && (cx < 0.0f || cx >= tw)) cx = std::fmod(cx, tw);
    if (th > 0.0f && (cy < 0.0f || cy >= th)) cy = std::fmod(cy, th);
    // Steps back so the first tile starts at or before the area's edge. With tiles of 32, cx = 100
    // wraps to 4 and then -28; cx = -40 wraps to -8 and stays.
    const float x0 = ox + left + (cx > 0.0f ? cx - tw : cx);
    const float y0 = oy + top + (cy > 0.0f ? cy - th : cy);
    // The extra column makes up for that early start: 100 pixels over tiles of 32 give 4 + 1, and
    // five tiles from -28 reach 132.
    const double columns = htiled && tw > 0.0f ? std::ceil(double(w) / tw) + 1 : 1;
    const double rows = vtiled && th > 0.0f ? std::ceil(double(h) / th) + 1 : 1;
    // Written as a negated test so that NaN from a bad size is refused too, before the casts to
    // int32_t.
    if (!(columns * rows <= double(kMaxTiles))) return false;
    // A direction that is not tiled has one copy at the given x or y. Tiles are not cut to the
    // area here, so outer ones can reach past it.
    for (int32_t r = 0; r < int32_t(rows); ++r)
        for (int32_t c = 0; c < int32_t(columns); ++c)
            DrawVector(frame, float(xOrigin), float(yOrigin), htiled ? x0 + float(c) * tw : x,
                       vtiled ? y0 + float(r) * th : y, xscale, yscale, 0.0f, colour, alpha);
    return true;
}
