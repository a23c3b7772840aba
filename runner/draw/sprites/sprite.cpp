// Sprite records: release, frame entries, the culling radius and the scaled box.
#include "runner/draw/sprites/sprite.h"

#include <algorithm>
#include <cmath>

#include "runner/core/objects/object_container.h"
#include "runner/core/values/double_saturate.h"
#include "runner/draw/sprites/nine_slice_data.h"
#include "runner/draw/vector/vector_shapes.h"
#include "runner/run/loader/game_options.h"
#include "runner/sequence/sequence_track.h"
#include "runner/sequence/skeleton_sprite.h"

CSprite::~CSprite() {
    Clear();
}

void CSprite::Clear() {
    delete skeletonData;
    skeletonData = nullptr;
    delete vectorShapes;
    vectorShapes = nullptr;
    // A collected object: the collector frees it once the container lets it go.
    ObjectContainer_Remove(sequence);
    sequence = nullptr;
    SetNineSlice(nullptr);
    FreeTextures();
    FreeBitmaps();
    frameTPEs.clear();
    frameCount = 0;
    bboxLeft = bboxTop = bboxRight = bboxBottom = 0.0f;
    width = height = 1;
    xOrigin = yOrigin = 0;
    transparent = true;
    smooth = false;
    preload = true;
    bboxMode = BBOX_MODE_AUTOMATIC;
    collisionKind = SPRITE_COLLISION_PRECISE;
    FreeMasks();
    name = nullptr;
    index = 0;
    kind = SPRITE_KIND_BITMAP;
}

TPE* CSprite::GetFrameTPE(int32_t frame) const {
    if (kind == SPRITE_KIND_VECTOR || frameCount <= 0) return nullptr;
    int32_t f = frame % frameCount;
    if (f < 0) f += frameCount;
    // A skeleton sprite counts its frames apart from its atlas pages.
    if (static_cast<size_t>(f) >= frameTPEs.size()) return nullptr;
    return frameTPEs[static_cast<size_t>(f)];
}

void CSprite::ComputeCullRadius() {
    // In doubles, which no origin or size overflows; an origin far outside the image (a file may
    // give any) holds the radius at the integer range's end.
    const double ox = xOrigin, oy = yOrigin, w = width, h = height;
    const double squares[4] = {ox * ox + oy * oy, (w - ox) * (w - ox) + oy * oy,
                               ox * ox + (h - oy) * (h - oy),
                               (w - ox) * (w - ox) + (h - oy) * (h - oy)};
    int32_t radius = 0;
    for (double sq : squares)
        radius =
            std::max(radius, Double_SaturateInt32(std::ceil(std::sqrt(static_cast<float>(sq)))));
    cullRadius = radius;
}

namespace {

// One axis of a box edge mapped from image pixels into the drawn nine-slice size: E the drawn
// size, W the image size, near and far the slice borders.
float MapSliced(float m, float E, float W, float near, float far) {
    float F = near, G = 0.0f;
    if (near > E)
        F = E;
    else if (near + far <= E)
        G = E - (near + far);
    if (m <= near) return m;
    if (m >= W - far) return m - (W - far) + G + F;
    return (m - near) / (W - far - near) * G + F;
}

} // namespace

void CSprite::GetScaledBBox(float xscale, float yscale, float box[4]) const {
    const float e = g_GameOptions.collisionCompatibility ? 1.0f : 0.0f;
    const float ax = std::fabs(xscale), ay = std::fabs(yscale);
    const float ox = float(xOrigin), oy = float(yOrigin), W = float(width), H = float(height);
    float l, t, r, b;
    if (!HasNineSlice()) {
        l = (bboxLeft - ox) * ax;
        r = (bboxRight + 1.0f - ox) * ax;
        t = (bboxTop - oy) * ay;
        b = (bboxBottom + 1.0f - oy) * ay;
    } else {
        if (bboxLeft == 0.0f && bboxTop == 0.0f &&
            std::trunc(bboxRight + 1.0f) == std::trunc(W - 1.0f + e) &&
            std::trunc(bboxBottom + 1.0f) == std::trunc(H - 1.0f + e)) {
            l = t = 0.0f;
            r = (bboxRight + 1.0f) * ax;
            b = (bboxBottom + 1.0f) * ay;
        } else {
            const CNineSliceData& n = *nineSlice;
            const float E = W * ax, EH = H * ay;
            const float sl = float(n.left), sr = float(n.right);
            const float st = float(n.top), sb = float(n.bottom);
            l = std::min(MapSliced(bboxLeft, E, W, sl, sr), E);
            r = std::min(MapSliced(bboxRight + 1.0f, E, W, sl, sr), E);
            t = std::min(MapSliced(bboxTop, EH, H, st, sb), EH);
            b = std::min(MapSliced(bboxBottom + 1.0f, EH, H, st, sb), EH);
        }
        l -= ox * ax, r -= ox * ax;
        t -= oy * ay, b -= oy * ay;
    }
    if (xscale < 0.0f) l = -l, r = -r;
    if (yscale < 0.0f) t = -t, b = -b;
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    box[0] = l;
    box[1] = t;
    box[2] = r - e;
    box[3] = b - e;
}
