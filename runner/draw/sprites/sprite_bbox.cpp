// Changing a sprite's bounding box (a skeleton's from its bounds), its mode and its collision
// masks after it was made.
#include <algorithm>
#include <vector>

#include "runner/draw/sprites/sprite.h"
#include "runner/gfx/images/bitmap32.h"
#include "runner/sequence/skeleton_sprite.h"

namespace {

// Frees the frames read back for a box or mask build.
struct HeldFrames {
    // Filled by CSprite::FramePixels. A frame that could not be read is a null entry, which delete
    // accepts.
    std::vector<CBitmap32*> frames;
    ~HeldFrames() {
        for (CBitmap32* b : frames)
            delete b;
    }
};

} // namespace

void CSprite::BuildMasks() {
    FreeMasks();
    // The old masks are already gone here, so a sprite that fails one of these tests ends up
    // without masks.
    if (collisionKind != SPRITE_COLLISION_PRECISE || !transparent || frameCount <= 0 ||
        kind != SPRITE_KIND_BITMAP || bitmaps.empty() || !ownsTPEs)
        return;
    // Stays empty: FramePixels adds to this list only when the sprite has no bitmaps, and that
    // case has returned above.
    std::vector<CBitmap32*> none;
    RasteriseMasks(MASK_KIND_PRECISE, true, 0, FramePixels(none));
}

void CSprite::ComputeBoxByMode() {
    ComputeCullRadius();
    if (bboxMode == BBOX_MODE_MANUAL) return;
    // The box is inclusive: a 64 by 64 image gives 0 to 63. This is not the last word, because a
    // sprite without frames is set to zeros below and an automatic bitmap sprite goes on to the
    // pixel scan.
    if (!transparent || bboxMode == BBOX_MODE_FULL_IMAGE) {
        float box[4];
        if (kind == SPRITE_KIND_SKELETON && skeletonData && skeletonData->ComputeBounds(box)) {
            bboxLeft = box[0], bboxTop = box[1], bboxRight = box[2], bboxBottom = box[3];
        } else {
            bboxLeft = bboxTop = 0.0f;
            bboxRight = float(width - 1);
            bboxBottom = float(height - 1);
        }
    }
    if (frameCount <= 0) {
        bboxLeft = bboxTop = bboxRight = bboxBottom = 0.0f;
        return;
    }
    if (bboxMode != BBOX_MODE_AUTOMATIC || kind != SPRITE_KIND_BITMAP) return;
    HeldFrames held;
    const std::vector<const uint32_t*> pixels = FramePixels(held.frames);
    // The scan starts from an inverted box, so that the first visible pixel sets all four sides.
    // One box covers all frames: columns 10 to 20 in one frame and 5 to 12 in another give 5 to
    // 20.
    float l = float(width - 1), t = float(height - 1), r = 0.0f, b = 0.0f;
    bool any = false;
    for (const uint32_t* p : pixels) {
        if (!p) continue;
        any = true;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                if (p[size_t(y) * size_t(width) + size_t(x)] & 0xFF000000u) {
                    l = std::min(l, float(x)), r = std::max(r, float(x));
                    t = std::min(t, float(y)), b = std::max(b, float(y));
                }
    }
    // When no frame could be read, the box keeps the value it had before the scan.
    if (any) bboxLeft = l, bboxTop = t, bboxRight = r, bboxBottom = b;
}

void CSprite::SetBBox(float left, float top, float right, float bottom) {
    // A box can be set by hand only in manual mode, so SetBBoxMode has to come first when the
    // sprite is in another mode.
    if (bboxMode != BBOX_MODE_MANUAL) return;
    if (left == bboxLeft && top == bboxTop && right == bboxRight && bottom == bboxBottom) return;
    bboxLeft = left, bboxTop = top, bboxRight = right, bboxBottom = bottom;
    BuildMasks();
}

void CSprite::SetBBoxMode(int32_t mode) {
    // The range test relies on automatic being the lowest mode value and manual the highest.
    if (mode < BBOX_MODE_AUTOMATIC || mode > BBOX_MODE_MANUAL || mode == bboxMode) return;
    bboxMode = mode;
    ComputeBBox();
}

void CSprite::SetCollisionMask(bool separate, int32_t mode, const float box[4], int32_t shape,
                               uint32_t tolerance) {
    // Must outlive the BuildCollisionMask call, because the pixel pointers passed to it may point
    // into these bitmaps.
    HeldFrames held;
    // Reading frames back is costly, so it is done only for an automatic box or a shape other than
    // a rectangle; otherwise an empty list is passed.
    const bool needsPixels =
        !fromDataFile && (mode == BBOX_MODE_AUTOMATIC || shape != MASK_KIND_RECTANGLE);
    BuildCollisionMask(separate, mode, box, shape, tolerance,
                       needsPixels ? FramePixels(held.frames) : std::vector<const uint32_t*>{});
}
