// Sprite drawing: the frame is picked and folded, the sprite culled against the view frustum,
// and a bitmap frame handed to the page-entry drawers. Nine-slice frames have a drawer of their
// own, skeleton sprites are posed and rendered by their skeleton and vector sprites draw their
// shapes.
#include "runner/draw/sprites/sprite_draw.h"

#include <algorithm>
#include <cmath>

#include "runner/core/instances/instance.h"
#include "runner/core/system/console.h"
#include "runner/core/values/double_saturate.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/draw/state/draw_corner_colours.h"
#include "runner/draw/state/draw_depth.h"
#include "runner/gfx/state/view_matrices.h"
#include "runner/gfx/textures/texture_draw.h"
#include "runner/run/profiler/profiler.h"
#include "runner/sequence/skeleton_instance.h"

namespace {

constexpr float kPi = 3.1415927f;

// Needed for GR_TPE_Draw and GR_TPE_DrawGeneral, which get radians: 90 degrees becomes about
// 1.5708. The skeleton, nine-slice and vector drawers are handed the angle in degrees.
float Radians(float degrees) {
    return degrees * kPi / 180.0f;
}

void Report(const char* format, const CSprite* s) {
    RunnerConsole->Output(format, s->name ? s->name : "<undefined>");
}

// The instance's skeleton at its image index and the frames it wrapped by, the instance being
// the current one while it draws.
void DrawInstanceSkeleton(CSprite* s, CInstance* i, float xscale, float yscale, float angle,
                          uint32_t colour, float alpha) {
    // The pending frames are used up by this draw: an index of 0.5 with 4 pending gives 4.5, and
    // the reset keeps the next draw from adding the 4 again.
    const float frame = i->GetImageIndex() + i->pendingFrames;
    i->pendingFrames = 0.0f;
    // The previous instance is put back afterwards, not null, so a draw made from inside another
    // instance's draw leaves the outer one current.
    CInstance* previous = Skeleton_CurrentInstance;
    Skeleton_CurrentInstance = i;
    s->DrawSkeleton(frame, i->x, i->y, xscale, yscale, angle, colour, alpha);
    Skeleton_CurrentInstance = previous;
}

// Only plain bitmap frames are drawn here.
bool BitmapFrames(const CSprite* s) {
    // A nine-slice sprite fails this test, so a drawing method without a nine-slice branch of its
    // own, such as DrawPart, draws nothing for it.
    return s->kind == SPRITE_KIND_BITMAP && !s->HasNineSlice();
}

} // namespace

// True means the sphere around the point lies wholly outside the view and the draw can be skipped.
// Point and radius are in the space of the current world matrix, so that matrix must be set before
// the test.
bool Sprite_CullTest(float x, float y, float z, float r) {
    Matrix m;
    GR_GetMatrix(MATRIX_WORLD, m);
    // The radius grows by the greatest length among the matrix's three columns: a matrix that only
    // scales by 2, 3 and 1 gives 3, and a radius of 10 is tested as 30.
    float scale = 0.0f;
    for (int c = 0; c < 3; ++c)
        scale = std::max(scale, std::sqrt(m.m[0][c] * m.m[0][c] + m.m[1][c] * m.m[1][c] +
                                          m.m[2][c] * m.m[2][c]));
    // The point is treated as a row vector, so the translation sits in the fourth row of the
    // matrix.
    const float px = x * m.m[0][0] + y * m.m[1][0] + z * m.m[2][0] + m.m[3][0];
    const float py = x * m.m[0][1] + y * m.m[1][1] + z * m.m[2][1] + m.m[3][1];
    const float pz = x * m.m[0][2] + y * m.m[1][2] + z * m.m[2][2] + m.m[3][2];
    const Plane* planes = GR_GetViewFrustumPlanes();
    // The planes face inwards, and one plane with the whole sphere behind it is enough to cull.
    // With a scaled radius of 10, a distance of -5 is kept and -11 is culled.
    for (int i = 0; i < 6; ++i)
        if (planes[i].a * px + planes[i].b * py + planes[i].c * pz + planes[i].d < -(scale * r))
            return true;
    return false;
}

// Turns any frame number into a valid index, or -1 when there is nothing to draw; callers must
// test for -1 before GetFrameTPE.
int32_t CSprite::DrawFrame(float frame, bool truncate) const {
    // Negative frames wrap round for ordinary sprites, but a sprite with a sequence draws nothing
    // for them.
    if (frameCount < 1 || (sequence && frame < 0.0f)) return -1;
    // The two roundings differ below zero: -0.5 becomes -1 with floor, which folds to the last
    // frame, and 0 with truncation.
    const int64_t f = Double_SaturateInt64(truncate ? std::trunc(frame) : std::floor(frame));
    int64_t folded = f % frameCount;
    // The remainder of a negative number is negative in C++: with 4 frames, -1 % 4 is -1, and
    // adding 4 gives frame 3.
    if (folded < 0) folded += frameCount;
    return static_cast<int32_t>(folded);
}

void CSprite::Draw(float frame, float x, float y, float xscale, float yscale, float angle,
                   uint32_t colour, float alpha) {
    const ProfilerScope marker(PROFILER_RUNNER, PROFILE_SPRITE_DRAW);
    // Skeletons leave before the frame is folded and before the cull test, so DrawSkeleton
    // receives the frame number as it was given.
    if (IsSkeleton()) {
        DrawSkeleton(frame, x, y, xscale, yscale, angle, colour, alpha);
        return;
    }
    if (HasNineSlice() && kind == SPRITE_KIND_BITMAP) {
        // The nine-slice drawer takes a final size and not a scale: a sprite 64 wide at a scale of
        // 2 is drawn 128 wide.
        DrawNineSlice(frame, x, y, float(width) * xscale, float(height) * yscale, angle, colour,
                      alpha, false);
        return;
    }
    const int32_t f = DrawFrame(frame, false);
    if (f < 0) return;
    // Scales may be negative for mirrored sprites, hence the absolute values, and the larger axis
    // counts: a radius of 40 at scales -2 and 1 is tested as 80.
    const float r =
        std::max(std::fabs(float(cullRadius) * xscale), std::fabs(float(cullRadius) * yscale));
    if (!g_SpriteCullingOff && Sprite_CullTest(x, y, Draw_GetDepth(), r)) return;
    if (kind == SPRITE_KIND_VECTOR) {
        DrawVector(float(f), float(xOrigin), float(yOrigin), x, y, xscale, yscale, angle, colour,
                   alpha);
        return;
    }
    if (!BitmapFrames(this)) return;
    if (!GR_TPE_Draw(GetFrameTPE(f), float(xOrigin), float(yOrigin), x, y, xscale, yscale,
                     Radians(angle), colour, alpha))
        Report("Error attempting to draw sprite %s\n", this);
}

void CSprite::DrawSimple(float frame, float x, float y) {
    const ProfilerScope marker(PROFILER_RUNNER, PROFILE_SPRITE_DRAW_SIMPLE);
    if (IsSkeleton()) {
        DrawSkeleton(frame, x, y, 1.0f, 1.0f, 0.0f, 0xFFFFFFFF, 1.0f);
        return;
    }
    if (HasNineSlice() && kind == SPRITE_KIND_BITMAP) {
        // White with the global draw alpha, as this call has no colour or alpha of its own.
        DrawNineSlice(frame, x, y, float(width), float(height), 0.0f, 0xFFFFFF, GR_Draw_GetAlpha(),
                      false);
        return;
    }
    const int32_t f = DrawFrame(frame, false);
    if (f < 0) return;
    if (!g_SpriteCullingOff && Sprite_CullTest(x, y, Draw_GetDepth(), float(cullRadius))) return;
    if (kind == SPRITE_KIND_VECTOR) {
        DrawVector(float(f), float(xOrigin), float(yOrigin), x, y, 1.0f, 1.0f, 0.0f, 0xFFFFFF,
                   1.0f);
        return;
    }
    if (!BitmapFrames(this)) return;
    // The simple drawer takes no origin, so it is subtracted here: x = 100 with an origin of 16
    // starts at 84.
    if (!GR_TPE_DrawSimple(GetFrameTPE(f), x - float(xOrigin), y - float(yOrigin)))
        Report("Error attempting to draw sprite (7) %s\n", this);
}

void CSprite::DrawInstance(CInstance* i) {
    const ProfilerScope marker(PROFILER_RUNNER, PROFILE_SPRITE_DRAW);
    if (IsSkeleton()) {
        // Skeletons go through the helper and not straight to DrawSkeleton, so that the pending
        // frames are used and the instance is the current one meanwhile.
        DrawInstanceSkeleton(this, i, i->image_xscale, i->image_yscale, i->image_angle,
                             uint32_t(i->image_blend), i->image_alpha);
        return;
    }
    if (HasNineSlice() && kind == SPRITE_KIND_BITMAP) {
        // As in Draw, the size is the scaled sprite size; the frame goes in unfolded.
        DrawNineSlice(i->GetImageIndex(), i->x, i->y, float(width) * i->image_xscale,
                      float(height) * i->image_yscale, i->image_angle, uint32_t(i->image_blend),
                      i->image_alpha, false);
        return;
    }
    const int32_t f = DrawFrame(i->GetImageIndex(), false);
    if (f < 0) return;
    // The same radius rule as in Draw, with the instance's own scales; both have to change
    // together.
    const float r = std::max(std::fabs(float(cullRadius) * i->image_xscale),
                             std::fabs(float(cullRadius) * i->image_yscale));
    if (!g_SpriteCullingOff && Sprite_CullTest(i->x, i->y, Draw_GetDepth(), r)) return;
    if (kind == SPRITE_KIND_VECTOR) {
        DrawVector(float(f), float(xOrigin), float(yOrigin), i->x, i->y, i->image_xscale,
                   i->image_yscale, i->image_angle, uint32_t(i->image_blend), i->image_alpha);
        return;
    }
    if (!BitmapFrames(this)) return;
    if (!GR_TPE_Draw(GetFrameTPE(f), float(xOrigin), float(yOrigin), i->x, i->y, i->image_xscale,
                     i->image_yscale, Radians(i->image_angle), uint32_t(i->image_blend),
                     i->image_alpha))
        Report("Error attempting to draw sprite (3) %s\n", this);
}

void CSprite::DrawInstanceSimple(CInstance* i) {
    const ProfilerScope marker(PROFILER_RUNNER, PROFILE_SPRITE_DRAW_SIMPLE);
    if (IsSkeleton()) {
        DrawInstanceSkeleton(this, i, 1.0f, 1.0f, 0.0f, 0xFFFFFFFF, 1.0f);
        return;
    }
    if (HasNineSlice() && kind == SPRITE_KIND_BITMAP) {
        // The image index is cut towards zero here as well, to match the truncating DrawFrame call
        // below for plain frames.
        DrawNineSlice(std::trunc(i->GetImageIndex()), i->x, i->y, float(width), float(height), 0.0f,
                      0xFFFFFF, GR_Draw_GetAlpha(), false);
        return;
    }
    // Truncation sets this method apart from DrawInstance: an image index of -0.5 shows frame 0
    // here and the last frame there.
    const int32_t f = DrawFrame(i->GetImageIndex(), true);
    if (f < 0) return;
    if (!g_SpriteCullingOff && Sprite_CullTest(i->x, i->y, Draw_GetDepth(), float(cullRadius)))
        return;
    if (kind == SPRITE_KIND_VECTOR) {
        DrawVector(float(f), float(xOrigin), float(yOrigin), i->x, i->y, 1.0f, 1.0f, 0.0f, 0xFFFFFF,
                   1.0f);
        return;
    }
    if (!BitmapFrames(this)) return;
    if (!GR_TPE_DrawSimple(GetFrameTPE(f), i->x - float(xOrigin), i->y - float(yOrigin)))
        Report("Error attempting to draw sprite (9) %s\n", this);
}

void CSprite::DrawStretched(float frame, float x, float y, float w, float h, uint32_t colour,
                            float alpha) {
    const int32_t f = DrawFrame(frame, false);
    // Written as a negated comparison so that NaN sizes are turned away too. Width and height are
    // divisors below and must be above 0.
    if (f < 0 || !(w > 0.0f) || !(h > 0.0f) || width <= 0 || height <= 0) return;
    if (kind == SPRITE_KIND_VECTOR) {
        DrawVector(std::trunc(frame), 0.0f, 0.0f, x, y, w / float(width), h / float(height), 0.0f,
                   colour, alpha);
        return;
    }
    if (HasNineSlice() && kind == SPRITE_KIND_BITMAP) {
        // Here w and h are already the final size. The last argument is true in this call and
        // false in the other nine-slice calls.
        DrawNineSlice(frame, x, y, w, h, 0.0f, colour, alpha, true);
        return;
    }
    if (!BitmapFrames(this)) return;
    // The origin is passed as 0, so x and y are the top-left corner whatever the sprite's origin
    // is. The scale comes from the wanted size: 160 over a width of 64 gives 2.5.
    if (!GR_TPE_Draw(GetFrameTPE(f), 0.0f, 0.0f, x, y, w / float(width), h / float(height), 0.0f,
                     colour, alpha))
        Report("Error attempting to draw sprite (10) %s\n", this);
}

void CSprite::DrawPart(float frame, float left, float top, float w, float h, float x, float y,
                       float xscale, float yscale, uint32_t colour, float alpha) {
    const int32_t f = DrawFrame(frame, false);
    // Skeleton, vector and nine-slice sprites have no part drawing and leave here without a
    // message.
    if (f < 0 || !BitmapFrames(this)) return;
    if (!GR_TPE_DrawPart(GetFrameTPE(f), left, top, w, h, x, y, xscale, yscale, 0.0f, colour,
                         alpha))
        Report("Error attempting to draw sprite (12) %s\n", this);
}

void CSprite::DrawGeneral(float frame, float left, float top, float w, float h, float x, float y,
                          float xscale, float yscale, float angle, uint32_t c1, uint32_t c2,
                          uint32_t c3, uint32_t c4, float alpha) {
    const int32_t f = DrawFrame(frame, false);
    if (f < 0 || !BitmapFrames(this)) return;
    if (!g_SpriteCullingOff) {
        // The cull sphere is built around the part that is drawn, not the whole sprite, so
        // cullRadius is not used.
        const float wd = w * xscale, hd = h * yscale;
        const float c = std::cos(Radians(angle)), s = std::sin(Radians(angle));
        // The part turns about its corner at x, y, so its centre has to be worked out. With a
        // drawn size of 100 by 40 at 90 degrees, the cosine is 0 and the sine 1, which puts the
        // centre at x + 20, y - 50; half the diagonal, about 53.9, is the radius.
        if (Sprite_CullTest(x + (wd * c + hd * s) / 2.0f, y + (hd * c - wd * s) / 2.0f,
                            Draw_GetDepth(), std::sqrt(wd * wd + hd * hd) / 2.0f))
            return;
    }
    if (!GR_TPE_DrawGeneral(GetFrameTPE(f), left, top, w, h, x, y, xscale, yscale, Radians(angle),
                            c1, c2, c3, c4, alpha))
        Report("Error attempting to draw sprite (14) %s\n", this);
}

void CSprite::DrawPos(float frame, float x1, float y1, float x2, float y2, float x3, float y3,
                      float x4, float y4, uint32_t colour, float alpha) {
    const int32_t f = DrawFrame(frame, false);
    // There is no kind test here; an empty frameTPEs list is what turns away sprites without page
    // entries. The four corners are free, so no cull test is made.
    if (f < 0 || frameTPEs.empty() || HasNineSlice()) return;
    if (!GR_TPE_DrawPos(GetFrameTPE(f), x1, y1, x2, y2, x3, y3, x4, y4, colour, alpha))
        Report("Error attempting to draw sprite (5) %s\n", this);
}

void CSprite::DrawTiled(float frame, float x, float y, float xscale, float yscale, bool htiled,
                        bool vtiled, float left, float top, float w, float h, uint32_t colour,
                        float alpha) {
    const int32_t f = DrawFrame(frame, false);
    if (f < 0) return;
    if (kind == SPRITE_KIND_VECTOR) {
        // No cull test comes before this or the bitmap call below, because the radius of one
        // sprite says nothing about the size of the tiled area.
        if (!DrawVectorTiled(float(f), x, y, xscale, yscale, htiled, vtiled, left, top, w, h,
                             colour, alpha))
            Report("Error attempting to draw sprite (16) %s\n", this);
        return;
    }
    if (!BitmapFrames(this)) return;
    // Unlike DrawStretched, tiling keeps the sprite's origin, so x and y place the origin of a
    // tile and not its corner.
    if (!GR_TPE_DrawTiled(GetFrameTPE(f), float(xOrigin), float(yOrigin), x, y, xscale, yscale,
                          htiled, vtiled, left, top, w, h, colour, alpha))
        Report("Error attempting to draw sprite (16) %s\n", this);
}
