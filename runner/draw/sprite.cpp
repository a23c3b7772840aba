// Sprite records: release, frame entries, the culling radius and the scaled box.
#include "runner/draw/sprite.h"

#include <algorithm>
#include <cmath>

#include "runner/sequence/sequence_track.h"
#include "runner/sequence/skeleton_instance.h"

// Frees what a sprite owns and answers questions about its frames and extent. The destructor
// relies on Clear, which can also empty a sprite that lives on. The frame lookup and the box only
// read the record, while the culling radius is stored and must be computed again when size or
// origin changes.
CSprite::~CSprite() {
    Clear();
}

void CSprite::Clear() {
    delete skeletonData;
    // Nulled so that a later Clear, such as the destructor's, does not delete twice.
    skeletonData = nullptr;
    delete sequence;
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
    // C++ keeps the sign in %, so with 4 frames -1 stays -1 and is lifted to 3.
    int32_t f = frame % frameCount;
    if (f < 0) f += frameCount;
    // A skeleton sprite counts its frames apart from its atlas pages.
    if (static_cast<size_t>(f) >= frameTPEs.size()) return nullptr;
    return frameTPEs[static_cast<size_t>(f)];
}

void CSprite::ComputeCullRadius() {
    // The squares are taken in 64 bits, as 32 would overflow. The farthest corner wins: 32 by 32
    // with origin (16, 16) gives sqrt(512), rounded up to 23.
    const int64_t ox = xOrigin, oy = yOrigin, w = width, h = height;
    const int64_t squares[4] = {ox * ox + oy * oy, (w - ox) * (w - ox) + oy * oy,
                                ox * ox + (h - oy) * (h - oy),
                                (w - ox) * (w - ox) + (h - oy) * (h - oy)};
    int32_t radius = 0;
    for (int64_t sq : squares)
        radius =
            std::max(radius, static_cast<int32_t>(std::ceil(std::sqrt(static_cast<float>(sq)))));
    cullRadius = radius;
}

void CSprite::GetScaledBBox(float xscale, float yscale, float box[4]) const {
    float l = (std::min(bboxLeft, bboxRight) - static_cast<float>(xOrigin)) * xscale;
    // The + 1 turns the inclusive edge into an outer one: 0 to 31 with origin 16 gives -16 to 16.
    float r = (std::max(bboxLeft, bboxRight) - static_cast<float>(xOrigin) + 1.0f) * xscale;
    float t = (std::min(bboxTop, bboxBottom) - static_cast<float>(yOrigin)) * yscale;
    float b = (std::max(bboxTop, bboxBottom) - static_cast<float>(yOrigin) + 1.0f) * yscale;
    // A negative scale swaps the sides, so they are sorted again.
    box[0] = std::min(l, r);
    box[1] = std::min(t, b);
    box[2] = std::max(l, r);
    box[3] = std::max(t, b);
}
