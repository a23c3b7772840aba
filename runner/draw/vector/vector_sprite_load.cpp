// A vector sprite's shapes taken into the sprite, from the data file or a vector-shape file: its
// size, box, frames and culling radius from the timeline, and its masks decoded from runs of
// bits.
#include <algorithm>
#include <cmath>
#include <memory>

#include "runner/data/files/load_save.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/draw/vector/vector_shapes.h"
#include "runner/gfx/images/image_limits.h"

namespace {

// The masks of all frames together may take at most this many bytes.
constexpr uint64_t kMaxMaskBytes = uint64_t(256) << 20;

// Whether masks for the box fit the limits: no side beyond the largest image, and all of them
// within kMaxMaskBytes. A box from a malformed file would otherwise ask for any size.
bool MasksFit(const float box[4], size_t count) {
    const int64_t rows = Mask_Rows(box[1], box[3]);
    const int64_t stride = Mask_Stride(box[0], box[2]);
    if (rows > IMAGE_MAX_DIMENSION || stride > (IMAGE_MAX_DIMENSION + 7) / 8) return false;
    return uint64_t(rows) * uint64_t(stride) * count <= kMaxMaskBytes;
}


// Runs of bits: a header byte whose bit 7 is the value and whose low 7 bits plus 1 the length,
// over every bit of every byte, the padding past the last column included. What a short
// stream does not reach stays clear.
void DecodeRuns(const VectorMaskStream& s, std::vector<uint8_t>& out) {
    uint32_t at = 0;
    int32_t run = 0;
    bool bit = false;
    for (uint8_t& byte : out)
        for (int b = 7; b >= 0; --b) {
            if (run == 0) {
                if (at >= s.size) return;
                bit = (s.bytes[at] & 0x80) != 0;
                run = (s.bytes[at] & 0x7F) + 1;
                ++at;
            }
            if (bit) byte |= uint8_t(1u << b);
            --run;
        }
}

} // namespace

bool CSprite::LoadVectorShapes(const uint8_t* data, uint32_t size, int32_t xorigin,
                               int32_t yorigin) {
    std::vector<VectorMaskStream> masks;
    std::unique_ptr<CVectorShapes> shapes(VectorShapes_Read(data, size, masks));
    if (!shapes) return false;
    const VectorTimeline& t = shapes->timeline;
    // Bounds: left, right, top, bottom; the masks are laid out over the box.
    const float box[4] = {
        fromDataFile ? bboxLeft : t.bounds[0], fromDataFile ? bboxTop : t.bounds[2],
        fromDataFile ? bboxRight : t.bounds[1], fromDataFile ? bboxBottom : t.bounds[3]};
    if (!masks.empty() && !MasksFit(box, masks.size())) return false;
    delete vectorShapes;
    vectorShapes = shapes.release();
    if (!masks.empty()) {
        width = t.width;
        height = t.height;
    } else {
        width = int32_t(t.bounds[1]);
        height = int32_t(t.bounds[3]);
    }
    if (!fromDataFile) {
        collisionKind = masks.empty() ? SPRITE_COLLISION_RECTANGLE : SPRITE_COLLISION_PRECISE;
        bboxMode = BBOX_MODE_AUTOMATIC;
        preload = true;
        bboxLeft = t.bounds[0];
        bboxRight = t.bounds[1];
        bboxTop = t.bounds[2];
        bboxBottom = t.bounds[3];
        xOrigin = xorigin;
        yOrigin = yorigin;
    }
    frameCount = int32_t(t.frames.size());
    if (!masks.empty()) DecodeVectorMasks(masks);
    transparent = true;
    double radius = 0.0;
    for (const float cx : {bboxLeft, bboxRight})
        for (const float cy : {bboxTop, bboxBottom})
            radius = std::max(radius, std::hypot(double(cx) - xOrigin, double(cy) - yOrigin));
    cullRadius = int32_t(radius);
    return true;
}

bool CSprite::LoadVectorFile(const char* name, int32_t xorigin, int32_t yorigin) {
    int32_t size = 0;
    LoadSaveBytes bytes(LoadSave_ReadAreaFile(name, &size));
    if (!bytes || !LoadVectorShapes(bytes.get(), uint32_t(size), xorigin, yorigin)) return false;
    kind = SPRITE_KIND_VECTOR;
    return true;
}

void CSprite::DecodeVectorMasks(const std::vector<VectorMaskStream>& masks) {
    FreeMasks();
    if (collisionKind != SPRITE_COLLISION_PRECISE || masks.empty()) return;
    const int32_t rows = Mask_Rows(bboxTop, bboxBottom);
    const int32_t stride = Mask_Stride(bboxLeft, bboxRight);
    if (rows <= 0 || stride <= 0) return;
    ownedMaskBox[0] = bboxLeft, ownedMaskBox[1] = bboxTop;
    ownedMaskBox[2] = bboxRight, ownedMaskBox[3] = bboxBottom;
    ownedMasks.assign(masks.size(), std::vector<uint8_t>(size_t(rows) * size_t(stride), 0));
    for (size_t m = 0; m < masks.size(); ++m)
        DecodeRuns(masks[m], ownedMasks[m]);
    perFrameMasks = true;
}
