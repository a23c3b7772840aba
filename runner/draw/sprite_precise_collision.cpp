// Per-pixel collision tests of sprite masks: room points are taken back into the sprite's
// pixel grid through the placement (position, scales, angle) and looked up in the frame's mask.
#include <algorithm>
#include <cmath>

#include "runner/core/double_saturate.h"
#include "runner/core/rvalue_convert.h"
#include "runner/draw/sprite.h"

namespace {

// Decides whether a placed sprite covers a point, rectangle, ellipse, line or another sprite.
// Every test ends in MaskHit, which answers for a single room point; the area tests call it at the
// centre of each room pixel in a range clipped to the caller's bounding box, and stop at the first
// hit. That box is ordered left, top, right, bottom and must enclose the placed sprite, since
// pixels outside it are not examined. Most _Int variants only convert whole-pixel input to the
// edges or centres that the float versions expect.
constexpr float kPi = 3.1415927f;

// Wraps the frame number into 0..frameCount-1, so -1 with four frames picks frame 3. frameCount
// must not be zero here, which MaskHit checks first. A single mask serves all frames; a null
// result makes the caller fall back to the collision box.
const std::vector<uint8_t>* FrameMask(const CSprite& s, float imageIndex) {
    if (s.masks.empty()) return nullptr;
    int64_t frame = Double_TruncInt64(std::floor(imageIndex)) % s.frameCount;
    if (frame < 0) frame += s.frameCount;
    if (s.masks.size() == 1) return &s.masks[0];
    if (static_cast<size_t>(frame) >= s.masks.size()) return nullptr;
    return &s.masks[static_cast<size_t>(frame)];
}

// The room-pixel range [first, last] whose centres lie inside [low, high]; none for NaN.
bool PixelRange(float low, float high, int32_t* first, int32_t* last) {
    // Written as a negation so that a NaN bound, which fails every comparison, is refused too. For
    // 2.3 to 5.2 the result is pixels 2 to 4, whose centres 2.5, 3.5 and 4.5 lie inside.
    if (!(low <= high)) return false;
    *first = Double_SaturateInt32(std::ceil(low - 0.5f));
    *last = Double_SaturateInt32(std::floor(high - 0.5f));
    // A span between two centres, such as 2.6 to 3.4, gives first 3 and last 2 and so holds no
    // pixel.
    return *first <= *last;
}

} // namespace

bool CSprite::MaskHit(float imageIndex, float x, float y, float xscale, float yscale, float angle,
                      float wx, float wy) const {
    // The scales are divisors below, and frameCount is the divisor in FrameMask.
    if (frameCount <= 0 || xscale == 0.0f || yscale == 0.0f) return false;
    // Without a per-pixel mask the sprite is solid over its collision box.
    const std::vector<uint8_t>* mask =
        collisionKind == SPRITE_COLLISION_PRECISE ? FrameMask(*this, imageIndex) : nullptr;
    // The angle is in degrees. Negating it undoes the sprite's rotation: at 90 degrees a point 5
    // above the position (dy = -5) comes back as u = 5, v = 0, to the right in the sprite's own
    // axes.
    float theta = -angle * kPi / 180.0f;
    float c = std::cos(theta);
    float s = std::sin(theta);
    float dx = wx - x;
    float dy = wy - y;
    float u = c * dx + s * dy;
    float v = -s * dx + c * dy;
    // Unscaling and adding the origin gives the sprite pixel: dx = 10 unrotated, with scale 2 and
    // origin 16, lands in column 21. A negative scale mirrors about the origin.
    float px = std::floor(u / xscale + static_cast<float>(xOrigin));
    float py = std::floor(v / yscale + static_cast<float>(yOrigin));
    // Box edges are whole pixels and inclusive on all sides; min and max accept a box stored with
    // its edges swapped.
    if (!mask)
        return px >= std::min(bboxLeft, bboxRight) && px <= std::max(bboxLeft, bboxRight) &&
               py >= std::min(bboxTop, bboxBottom) && py <= std::max(bboxTop, bboxBottom);
    // Without this test a column equal to the width would read the first pixel of the next row.
    if (px < 0.0f || py < 0.0f || px >= static_cast<float>(width) ||
        py >= static_cast<float>(height))
        return false;
    // The mask holds one byte per pixel, row by row: column 5 of row 2 in a sprite 32 wide is byte
    // 69. A mask shorter than the sprite counts as empty past its end.
    size_t at = static_cast<size_t>(py) * static_cast<size_t>(width) + static_cast<size_t>(px);
    return at < mask->size() && (*mask)[at] != 0;
}

bool CSprite::PreciseCollidePoint(float imageIndex, float x, float y, float xscale, float yscale,
                                  float angle, float px, float py) const {
    return MaskHit(imageIndex, x, y, xscale, yscale, angle, px, py);
}

// A whole-number point means that pixel, so its centre is tested: 10 becomes 10.5. The float
// version above tests the exact position given.
bool CSprite::PreciseCollidePoint_Int(float imageIndex, int32_t x, int32_t y, float xscale,
                                      float yscale, float angle, int32_t px, int32_t py) const {
    return MaskHit(imageIndex, static_cast<float>(x), static_cast<float>(y), xscale, yscale, angle,
                   static_cast<float>(px) + 0.5f, static_cast<float>(py) + 0.5f);
}

// Corners may come in either order. The work grows with the area shared by the rectangle and the
// box, so a tight box keeps it cheap.
bool CSprite::PreciseCollideRect(float imageIndex, const float box[4], float x, float y,
                                 float xscale, float yscale, float angle, float left, float top,
                                 float right, float bottom) const {
    int32_t i0, i1, j0, j1;
    if (!PixelRange(std::max(std::min(left, right), box[0]),
                    std::min(std::max(left, right), box[2]), &i0, &i1))
        return false;
    if (!PixelRange(std::max(std::min(top, bottom), box[1]),
                    std::min(std::max(top, bottom), box[3]), &j0, &j1))
        return false;
    // Wide counters: a range may end at the largest 32-bit integer.
    for (int64_t j = j0; j <= j1; ++j)
        for (int64_t i = i0; i <= i1; ++i)
            if (MaskHit(imageIndex, x, y, xscale, yscale, angle, static_cast<float>(i) + 0.5f,
                        static_cast<float>(j) + 0.5f))
                return true;
    return false;
}

bool CSprite::PreciseCollideRect_Int(float imageIndex, const float box[4], int32_t x, int32_t y,
                                     float xscale, float yscale, float angle, int32_t left,
                                     int32_t top, int32_t right, int32_t bottom) const {
    // Whole pixels left..right and top..bottom, both inclusive, as are the box's right and bottom.
    const float whole[4] = {box[0], box[1], box[2] + 1.0f, box[3] + 1.0f};
    // The far edge moves one pixel out: 3..3 becomes 3.0 to 4.0, which PixelRange turns back into
    // pixel 3 alone. The addition is done in float, so the largest integer cannot overflow.
    return PreciseCollideRect(imageIndex, whole, static_cast<float>(x), static_cast<float>(y),
                              xscale, yscale, angle, static_cast<float>(std::min(left, right)),
                              static_cast<float>(std::min(top, bottom)),
                              static_cast<float>(std::max(left, right)) + 1.0f,
                              static_cast<float>(std::max(top, bottom)) + 1.0f);
}

bool CSprite::PreciseCollideEllipse(float imageIndex, const float box[4], int32_t x, int32_t y,
                                    float xscale, float yscale, float angle, int32_t left,
                                    int32_t top, int32_t right, int32_t bottom) const {
    // Computed in double because the sum or difference of two 32-bit integers can overflow.
    double cx = (static_cast<double>(left) + right) / 2.0;
    double cy = (static_cast<double>(top) + bottom) / 2.0;
    double rx = std::fabs(static_cast<double>(right) - left) / 2.0;
    double ry = std::fabs(static_cast<double>(bottom) - top) / 2.0;
    // The box is rounded outwards, so a pixel it only partly covers is still tested.
    int32_t i0 = std::max(std::min(left, right), Double_SaturateInt32(std::floor(box[0])));
    int32_t i1 = std::min(std::max(left, right), Double_SaturateInt32(std::ceil(box[2])));
    int32_t j0 = std::max(std::min(top, bottom), Double_SaturateInt32(std::floor(box[1])));
    int32_t j1 = std::min(std::max(top, bottom), Double_SaturateInt32(std::ceil(box[3])));
    for (int64_t j = j0; j <= j1; ++j) {
        for (int64_t i = i0; i <= i1; ++i) {
            // Distance from the centre as a fraction of the radius. A zero radius leaves one
            // column or row, which counts as central.
            double ex = rx > 0.0 ? (i - cx) / rx : 0.0;
            double ey = ry > 0.0 ? (j - cy) / ry : 0.0;
            // For 0..10 on both axes, pixel (0, 5) gives exactly 1 and is kept, while (1, 1) gives
            // 1.28 and is skipped.
            if (ex * ex + ey * ey > 1.0) continue;
            if (MaskHit(imageIndex, static_cast<float>(x), static_cast<float>(y), xscale, yscale,
                        angle, static_cast<float>(i) + 0.5f, static_cast<float>(j) + 0.5f))
                return true;
        }
    }
    return false;
}

// The box is ignored; samples are taken along the whole line.
bool CSprite::PreciseCollideLine(float imageIndex, const float[4], float x, float y, float xscale,
                                 float yscale, float angle, float x1, float y1, float x2,
                                 float y2) const {
    float dx = x2 - x1;
    float dy = y2 - y1;
    // One sample per pixel step along the longer axis, both ends included; a line too long
    // to count its steps (or NaN) is not sampled.
    const float length = std::ceil(std::max(std::fabs(dx), std::fabs(dy)));
    if (!(length < 2147483648.0f)) return false;
    const auto steps = static_cast<int32_t>(length);
    // From (0, 0) to (3, 1) there are 3 steps and so 4 samples. Equal ends give zero steps and one
    // sample at the start.
    for (int32_t k = 0; k <= steps; ++k) {
        float t = steps > 0 ? static_cast<float>(k) / static_cast<float>(steps) : 0.0f;
        if (MaskHit(imageIndex, x, y, xscale, yscale, angle, x1 + dx * t, y1 + dy * t)) return true;
    }
    return false;
}

bool CSprite::PreciseCollideLine_Int(float imageIndex, const float box[4], int32_t x, int32_t y,
                                     float xscale, float yscale, float angle, int32_t x1,
                                     int32_t y1, int32_t x2, int32_t y2) const {
    return PreciseCollideLine(imageIndex, box, static_cast<float>(x), static_cast<float>(y), xscale,
                              yscale, angle, static_cast<float>(x1) + 0.5f,
                              static_cast<float>(y1) + 0.5f, static_cast<float>(x2) + 0.5f,
                              static_cast<float>(y2) + 0.5f);
}

// Only pixels in both boxes can collide, so the scan covers their overlap. The sprites collide
// when one room point hits both masks; other must not be null.
bool CSprite::PreciseCollideSprite(float imageIndex, const float box[4], float x, float y,
                                   float xscale, float yscale, float angle, const CSprite* other,
                                   float otherImageIndex, const float otherBox[4], float ox,
                                   float oy, float oxscale, float oyscale, float oangle) const {
    int32_t i0, i1, j0, j1;
    if (!PixelRange(std::max(box[0], otherBox[0]), std::min(box[2], otherBox[2]), &i0, &i1))
        return false;
    if (!PixelRange(std::max(box[1], otherBox[1]), std::min(box[3], otherBox[3]), &j0, &j1))
        return false;
    for (int64_t j = j0; j <= j1; ++j) {
        for (int64_t i = i0; i <= i1; ++i) {
            float wx = static_cast<float>(i) + 0.5f;
            float wy = static_cast<float>(j) + 0.5f;
            if (MaskHit(imageIndex, x, y, xscale, yscale, angle, wx, wy) &&
                other->MaskHit(otherImageIndex, ox, oy, oxscale, oyscale, oangle, wx, wy))
                return true;
        }
    }
    return false;
}

bool CSprite::PreciseCollideSprite_Int(float imageIndex, const float box[4], int32_t x, int32_t y,
                                       float xscale, float yscale, float angle,
                                       const CSprite* other, float otherImageIndex,
                                       const float otherBox[4], int32_t ox, int32_t oy,
                                       float oxscale, float oyscale, float oangle) const {
    // Whole-pixel boxes have inclusive right and bottom edges.
    const float a[4] = {box[0], box[1], box[2] + 1.0f, box[3] + 1.0f};
    // With right edge 9 against left edge 9 the widened boxes share pixel 9; against left edge 10
    // they share none.
    const float b[4] = {otherBox[0], otherBox[1], otherBox[2] + 1.0f, otherBox[3] + 1.0f};
    return PreciseCollideSprite(imageIndex, a, static_cast<float>(x), static_cast<float>(y), xscale,
                                yscale, angle, other, otherImageIndex, b, static_cast<float>(ox),
                                static_cast<float>(oy), oxscale, oyscale, oangle);
}
