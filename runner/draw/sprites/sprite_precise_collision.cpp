// Per-pixel collision tests of a placed sprite against a point, a segment, a rectangle, an
// ellipse and a second placed sprite, in the real and the integer coordinate modes. World points
// are taken back into the sprite's image through its placement and looked up in the frame's mask.
#include <algorithm>
#include <cmath>

#include "runner/core/values/double_saturate.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/run/profiler/profiler.h"

namespace {

// Decides overlaps by sampling. A test clips its samples to the boxes involved, takes each one
// back into the image with WorldToImage and stops at the first that TestMaskPoint finds solid. The
// real-coordinate rectangle and sprite tests sample pixel centres, while the integer ones sample
// whole coordinates and adjust the placement to suit. The tile tests go from the tile's world quad
// to its source quad through TileMap instead. A mask without bits counts as solid throughout, and
// no test changes the sprite.
constexpr float kPi = 3.1415927f;

// The defaults stand for no rotation.
struct Turn {
    float s = 0.0f;
    float c = 1.0f;
};

Turn TurnOf(float angle) {
    // The angle is in degrees and negated: 90 gives s = -1 and c = 0, so in WorldToImage a point 5
    // above the position (dy = -5) lands 5 to the right of the origin.
    const float a = -angle * kPi / 180.0f;
    return {std::sin(a), std::cos(a)};
}

// Used by the point tests and for the integer shortcuts. Angles are not reduced, so 360 counts as
// rotated.
bool RotatedByPoint(float angle) {
    return std::fabs(angle) >= 0.0001f;
}

bool RotatedBySpan(float angle) {
    // A finer limit than the one above: 0.00005 is rotated here but not for RotatedByPoint.
    return std::fabs(static_cast<double>(angle)) > 0.00001;
}

int32_t FloorInt(float v) {
    // Rounds down, so -0.3 becomes -1 and stays out of column 0.
    return Double_SaturateInt32(std::floor(v));
}

int32_t TruncInt(float v) {
    // Cuts toward zero, so -0.3 becomes 0. Where image coordinates can be negative, a window test
    // has to come first.
    return Double_SaturateInt32(v);
}

// Floor and ceiling of the pixel-centre ranges, exact from -32768 to 32768; beyond that they
// stay defined (held at the integer range) though no longer exact.
int64_t RangeFloor(float v) {
    // Shifting into the positive range makes truncation act as a floor: -0.2 becomes 32767.8, then
    // 32767, then -1.
    return int64_t(Double_SaturateInt32(v + 32768.0f)) - 32768;
}

int64_t RangeCeil(float v) {
    // The mirrored shift turns truncation into a ceiling: 2.3 becomes 32765.7, then 32765, then 3.
    return 32768 - int64_t(Double_SaturateInt32(32768.0f - v));
}

// The pixel-centre samples of [lo, hi]: first + 0.5 ... while below the ceiling of hi.
struct CentreRange {
    int64_t first;
    int64_t ceil;
};

CentreRange CentresOf(float lo, float hi) {
    // From 2.3 to 5 this gives first 2 and ceiling 5, so the centres 2.5, 3.5 and 4.5. The first
    // centre can lie before lo, as 2.5 does for 2.7, so a caller that needs the exact edge must
    // test it again.
    return {RangeFloor(lo), RangeCeil(hi)};
}

// Whole steps of 1 from start while not past end; counted, so that a far range still ends.
int64_t Steps(float start, float end) {
    // The callers loop from 0 through the result, so -1 means no step at all. The negated test
    // also catches NaN. From 1.5 to 4 the result is 2, for samples at 1.5, 2.5 and 3.5.
    if (!(start <= end)) return -1;
    return Double_SaturateInt64(std::floor(double(end) - double(start)));
}

} // namespace

// Undoes a placement in reverse order: position, rotation, scale, and then the origin is added.
// The scales are divisors, so a zero scale gives no usable point. Without rotated, s and c are
// ignored.
void CSprite::WorldToImage(float wx, float wy, float x, float y, float xscale, float yscale,
                           bool rotated, float s, float c, float* u, float* v) const {
    const float dx = wx - x;
    const float dy = wy - y;
    if (rotated) {
        *u = (dx * c + dy * s) / xscale + static_cast<float>(xOrigin);
        *v = (dy * c - dx * s) / yscale + static_cast<float>(yOrigin);
    } else {
        *u = dx / xscale + static_cast<float>(xOrigin);
        *v = dy / yscale + static_cast<float>(yOrigin);
    }
}

bool CSprite::InWindow(float u, float v) const {
    // The right and bottom pixels cover a full unit, so a box of 0..9 takes 9.99 and refuses 10.
    // NaN fails as well.
    return bboxLeft <= u && u < bboxRight + 1.0f && bboxTop <= v && v < bboxBottom + 1.0f;
}

// The box parameter is unnamed because a single sample needs no range to walk.
bool CSprite::PreciseCollidePoint(int32_t frame, const float[4], int32_t x, int32_t y, float xscale,
                                  float yscale, float angle, float px, float py) const {
    if (frameCount <= 0) return false;
    const Turn t = TurnOf(angle);
    float u, v;
    WorldToImage(px, py, float(x), float(y), xscale, yscale, RotatedByPoint(angle), t.s, t.c, &u,
                 &v);
    return TestMaskPoint(FloorInt(u), FloorInt(v), GetFrameMask(frame));
}

bool CSprite::PreciseCollidePoint_Int(int32_t frame, const float[4], int32_t x, int32_t y,
                                      float xscale, float yscale, float angle, int32_t px,
                                      int32_t py) const {
    if (frameCount <= 0) return false;
    const Turn t = TurnOf(angle);
    float u, v;
    // Moving the placement back by half a pixel samples the centre of the world pixel: px 10 with
    // x 4 and origin 0 gives 6.5, so column 6. Mirrored with scale -1, px 3 gives 0.5 and so
    // column 0.
    WorldToImage(float(px), float(py), float(x) - 0.5f, float(y) - 0.5f, xscale, yscale,
                 RotatedByPoint(angle), t.s, t.c, &u, &v);
    return TestMaskPoint(FloorInt(u), FloorInt(v), GetFrameMask(frame));
}

bool CSprite::PreciseCollideLine(int32_t frame, const float box[4], float x, float y, float xscale,
                                 float yscale, float angle, float x1, float y1, float x2,
                                 float y2) const {
    const SpriteMask mask = GetFrameMask(frame);
    // Answers before the segment is looked at, so the meeting of the boxes has to be settled by
    // the caller.
    if (!mask.bits) return true;
    if (frameCount <= 0) return false;
    // A segment without length would divide zero by zero in the slope. The point test takes whole
    // positions, hence the truncation.
    if (x1 == x2 && y1 == y2)
        return PreciseCollidePoint(frame, box, TruncInt(x), TruncInt(y), xscale, yscale, angle, x1,
                                   y1);
    const Turn t = TurnOf(angle);
    auto hit = [&](float X, float Y) {
        float u, v;
        // The rotated formula serves for all angles here, since at 0 the sine vanishes and the
        // cosine is 1.
        WorldToImage(X, Y, x, y, xscale, yscale, true, t.s, t.c, &u, &v);
        const float pu = std::floor(u), pv = std::floor(v);
        return pu >= bboxLeft && pu <= bboxRight && pv >= bboxTop && pv <= bboxBottom &&
               TestMaskPoint(FloorInt(u), FloorInt(v), mask);
    };
    if (std::fabs(x2 - x1) >= std::fabs(y2 - y1)) {
        // Both coordinates change places together, so the segment stays the same and the walk can
        // go upward.
        if (x1 > x2) std::swap(x1, x2), std::swap(y1, y2);
        const float slope = (y2 - y1) / (x2 - x1);
        // The start keeps its fraction. A segment from 0.5 clipped at 2.75 is sampled at 2.75,
        // 3.75 and so on.
        const float start = std::max(box[0], x1);
        const int64_t steps = Steps(start, std::min(box[2], x2));
        for (int64_t k = 0; k <= steps; ++k) {
            // Computed from k and not by adding up, so rounding errors do not pile up along a long
            // segment.
            const float X = start + float(k);
            if (hit(X, (X - x1) * slope + y1)) return true;
        }
    } else {
        // Steep segments step by rows, so that neighbouring samples are at most one pixel apart on
        // either axis.
        if (y1 > y2) std::swap(x1, x2), std::swap(y1, y2);
        const float start = std::max(box[1], y1);
        const int64_t steps = Steps(start, std::min(box[3], y2));
        for (int64_t k = 0; k <= steps; ++k) {
            const float Y = start + float(k);
            if (hit((Y - y1) * (x2 - x1) / (y2 - y1) + x1, Y)) return true;
        }
    }
    return false;
}

bool CSprite::PreciseCollideLine_Int(int32_t frame, const float box[4], int32_t x, int32_t y,
                                     float xscale, float yscale, float angle, int32_t x1,
                                     int32_t y1, int32_t x2, int32_t y2) const {
    const SpriteMask mask = GetFrameMask(frame);
    if (!mask.bits) return true;
    if (frameCount <= 0) return false;
    // An axis-aligned segment is handed over as a rectangle without thickness, which the
    // whole-coordinate loops there still sample because they include both ends. The code below can
    // then rely on both differences being non-zero.
    if (x1 == x2 || y1 == y2) {
        const float rect[4] = {float(x1), float(std::min(y1, y2)), float(x2),
                               float(std::max(y1, y2))};
        return PreciseCollideRect_Int(frame, box, x, y, xscale, yscale, angle, rect);
    }
    const Turn t = TurnOf(angle);
    // The same half-pixel shift as in the integer point test, so that whole coordinates sample
    // pixel centres.
    const float ox = float(x) - 0.5f, oy = float(y) - 0.5f;
    auto hit = [&](float X, float Y) {
        float u, v;
        WorldToImage(X, Y, ox, oy, xscale, yscale, true, t.s, t.c, &u, &v);
        const float pu = std::floor(u), pv = std::floor(v);
        return pu >= bboxLeft && pu <= bboxRight && pv >= bboxTop && pv <= bboxBottom &&
               TestMaskPoint(FloorInt(u), FloorInt(v), mask);
    };
    float xa = float(x1), ya = float(y1), xb = float(x2), yb = float(y2);
    if (std::fabs(xb - xa) >= std::fabs(yb - ya)) {
        if (xa > xb) std::swap(xa, xb), std::swap(ya, yb);
        const float slope = (yb - ya) / (xb - xa);
        // The last column is included: an unclipped segment from 2 to 5 tests 2, 3, 4 and 5.
        const int64_t last = TruncInt(std::min(box[2], xb));
        for (int64_t X = TruncInt(std::max(box[0], xa)); X <= last; ++X)
            if (hit(float(X), (float(X) - xa) * slope + ya)) return true;
    } else {
        if (ya > yb) std::swap(xa, xb), std::swap(ya, yb);
        // Here the slope is x per row, so the division is by the larger difference.
        const float slope = (xb - xa) / (yb - ya);
        const int64_t last = TruncInt(std::min(box[3], yb));
        for (int64_t Y = TruncInt(std::max(box[1], ya)); Y <= last; ++Y)
            if (hit((float(Y) - ya) * slope + xa, float(Y))) return true;
    }
    return false;
}

bool CSprite::PreciseCollideRect(int32_t frame, const float box[4], float x, float y, float xscale,
                                 float yscale, float angle, const float rect[4]) const {
    const SpriteMask mask = GetFrameMask(frame);
    if (!mask.bits) return true;
    if (frameCount <= 0) return false;
    // Only centres in both the sprite's world box and the rectangle can hit, which bounds the work
    // however large the rectangle is.
    const CentreRange cols = CentresOf(std::max(box[0], rect[0]), std::min(box[2], rect[2]));
    const CentreRange rows = CentresOf(std::max(box[1], rect[1]), std::min(box[3], rect[3]));
    const bool rotated = RotatedBySpan(angle);
    const Turn t = TurnOf(angle);
    for (int64_t i = cols.first; double(i) + 0.5 < double(cols.ceil); ++i) {
        const float X = float(i) + 0.5f;
        // The range starts at a floor, so for a left edge of 2.7 the first centre, 2.5, is still
        // outside the rectangle.
        if (X < rect[0] || X > rect[2]) continue;
        // Without rotation u depends on X alone, so one test can dismiss a whole column before its
        // rows are walked.
        if (!rotated) {
            const float u = (X - x) / xscale + float(xOrigin);
            if (!(bboxLeft <= u && u < bboxRight + 1.0f)) continue;
        }
        for (int64_t j = rows.first; double(j) + 0.5 < double(rows.ceil); ++j) {
            const float Y = float(j) + 0.5f;
            float u, v;
            WorldToImage(X, Y, x, y, xscale, yscale, rotated, t.s, t.c, &u, &v);
            // InWindow must come before the truncation: with a box from 0, a u of -0.5 would
            // otherwise be cut to column 0. The row's own edge test is the counterpart of the one
            // on X above.
            if (InWindow(u, v) && TestMaskPoint(TruncInt(u), TruncInt(v), mask) && rect[1] <= Y &&
                Y <= rect[3])
                return true;
        }
    }
    return false;
}

bool CSprite::PreciseCollideRect_Int(int32_t frame, const float box[4], int32_t x, int32_t y,
                                     float xscale, float yscale, float angle,
                                     const float rect[4]) const {
    const SpriteMask mask = GetFrameMask(frame);
    if (!mask.bits) return true;
    if (frameCount <= 0) return false;
    // An unscaled, unrotated placement is a mere shift, so the mapping can skip the division and
    // rotation.
    const bool plain = xscale == 1.0f && yscale == 1.0f && !RotatedByPoint(angle);
    const Turn t = TurnOf(angle);
    const float ox = float(x) - 0.5f, oy = float(y) - 0.5f;
    // Both ends are whole coordinates and inclusive, so a rectangle without thickness still has
    // one line of samples.
    const int64_t i1 = TruncInt(std::min(box[2], rect[2]));
    const int64_t j1 = TruncInt(std::min(box[3], rect[3]));
    for (int64_t i = TruncInt(std::max(box[0], rect[0])); i <= i1; ++i)
        for (int64_t j = TruncInt(std::max(box[1], rect[1])); j <= j1; ++j) {
            int32_t pu, pv;
            if (plain) {
                pu = TruncInt(float(i) - ox + float(xOrigin));
                pv = TruncInt(float(j) - oy + float(yOrigin));
            } else {
                float u, v;
                WorldToImage(float(i), float(j), ox, oy, xscale, yscale, true, t.s, t.c, &u, &v);
                pu = FloorInt(u), pv = FloorInt(v);
            }
            if (TestMaskPoint(pu, pv, mask)) return true;
        }
    return false;
}

bool CSprite::PreciseCollideEllipse(int32_t frame, const float box[4], int32_t x, int32_t y,
                                    float xscale, float yscale, float angle,
                                    const float rect[4]) const {
    const SpriteMask mask = GetFrameMask(frame);
    if (!mask.bits) return true;
    if (frameCount <= 0) return false;
    // The ellipse is the one inscribed in the rectangle: 10..20 gives centre 15 and radius 5.
    const float cx = (rect[0] + rect[2]) / 2.0f, cy = (rect[1] + rect[3]) / 2.0f;
    const float rx = (rect[2] - rect[0]) / 2.0f, ry = (rect[3] - rect[1]) / 2.0f;
    const bool plain = xscale == 1.0f && yscale == 1.0f && !RotatedByPoint(angle);
    const Turn t = TurnOf(angle);
    const int64_t i1 = TruncInt(std::min(box[2], rect[2]));
    const int64_t j1 = TruncInt(std::min(box[3], rect[3]));
    for (int64_t i = TruncInt(std::max(box[0], rect[0])); i <= i1; ++i)
        for (int64_t j = TruncInt(std::max(box[1], rect[1])); j <= j1; ++j) {
            const float ex = (float(i) - cx) / rx, ey = (float(j) - cy) / ry;
            // Written as a negation so that the NaN of a zero radius (0 / 0) is skipped too.
            if (!(ex * ex + ey * ey <= 1.0f)) continue;
            int32_t pu, pv;
            if (plain) {
                // Whole coordinates map straight onto pixels: origin 8, i 10 and x 4 give 14. The
                // sum is made in double, which holds these integers exactly, and saturated
                // afterwards.
                pu = Double_SaturateInt32(double(xOrigin) + double(i) - x);
                pv = Double_SaturateInt32(double(yOrigin) + double(j) - y);
            } else {
                float u, v;
                WorldToImage(float(i), float(j), float(x) - 0.5f, float(y) - 0.5f, xscale, yscale,
                             true, t.s, t.c, &u, &v);
                pu = FloorInt(u), pv = FloorInt(v);
            }
            if (TestMaskPoint(pu, pv, mask)) return true;
        }
    return false;
}

// Both sprites must accept the same world sample. Each is taken back through its own placement, so
// their scales and angles may differ freely.
bool CSprite::PreciseCollideSprite(int32_t frame, const float box[4], float x, float y,
                                   float xscale, float yscale, float angle, const CSprite* other,
                                   int32_t otherFrame, const float otherBox[4], float ox, float oy,
                                   float oxscale, float oyscale, float oangle) const {
    const ProfilerScope marker(PROFILER_RUNNER, PROFILE_PRECISE_COLLISION);
    if (!other) return false;
    // A zero scale would be a divisor in WorldToImage, so such a sprite touches nothing.
    if (xscale == 0.0f || yscale == 0.0f || oxscale == 0.0f || oyscale == 0.0f) return false;
    const SpriteMask maskA = GetFrameMask(frame);
    const SpriteMask maskB = other->GetFrameMask(otherFrame);
    const bool rotA = RotatedBySpan(angle), rotB = RotatedBySpan(oangle);
    const Turn tA = TurnOf(angle), tB = TurnOf(oangle);
    // The samples are limited to the overlap of the two world boxes; boxes that do not meet leave
    // the loops nothing to do.
    const CentreRange cols =
        CentresOf(std::max(box[0], otherBox[0]), std::min(box[2], otherBox[2]));
    const CentreRange rows =
        CentresOf(std::max(box[1], otherBox[1]), std::min(box[3], otherBox[3]));
    // A sprite without bits is solid inside its window. That cannot settle the answer at once as
    // in the tests above, because the other sprite still has to be asked.
    auto accepts = [](const CSprite* s, const SpriteMask& m, float u, float v) {
        return s->InWindow(u, v) && (!m.bits || s->TestMaskPoint(TruncInt(u), TruncInt(v), m));
    };
    for (int64_t i = cols.first; double(i) + 0.5 < double(cols.ceil); ++i) {
        const float X = float(i) + 0.5f;
        // A column outside the window of an unrotated sprite is dropped before its rows are
        // walked; the same is then done for the other sprite.
        if (!rotA) {
            const float u = (X - x) / xscale + float(xOrigin);
            if (!(bboxLeft <= u && u < bboxRight + 1.0f)) continue;
        }
        if (!rotB) {
            const float u = (X - ox) / oxscale + float(other->xOrigin);
            if (!(other->bboxLeft <= u && u < other->bboxRight + 1.0f)) continue;
        }
        for (int64_t j = rows.first; double(j) + 0.5 < double(rows.ceil); ++j) {
            const float Y = float(j) + 0.5f;
            float u, v;
            WorldToImage(X, Y, x, y, xscale, yscale, rotA, tA.s, tA.c, &u, &v);
            // A refusal by this sprite saves the mapping and look-up in the other.
            if (!accepts(this, maskA, u, v)) continue;
            other->WorldToImage(X, Y, ox, oy, oxscale, oyscale, rotB, tB.s, tB.c, &u, &v);
            if (accepts(other, maskB, u, v)) return true;
        }
    }
    return false;
}

bool CSprite::PreciseCollideSprite_Int(int32_t frame, const float box[4], int32_t x, int32_t y,
                                       float xscale, float yscale, float angle,
                                       const CSprite* other, int32_t otherFrame,
                                       const float otherBox[4], int32_t ox, int32_t oy,
                                       float oxscale, float oyscale, float oangle) const {
    const ProfilerScope marker(PROFILER_RUNNER, PROFILE_PRECISE_COLLISION);
    if (!other || frameCount <= 0 || other->frameCount <= 0) return false;
    if (xscale == 0.0f || yscale == 0.0f || oxscale == 0.0f || oyscale == 0.0f) return false;
    const SpriteMask maskA = GetFrameMask(frame);
    const SpriteMask maskB = other->GetFrameMask(otherFrame);
    // Scales within about 0.00001 of 1 count as unscaled, so a computed 0.999995 still takes the
    // exact path.
    const auto lo = static_cast<float>(1.0 - 0.00001), hi = static_cast<float>(1.0 + 0.00001);
    auto unit = [&](float s) { return s >= lo && s <= hi; };
    const bool unitScales = unit(xscale) && unit(yscale) && unit(oxscale) && unit(oyscale);
    // One flag serves both sprites. An unrotated partner passes through the rotated formula
    // unchanged, but is then also held to its image size in accepts.
    const bool rotated = RotatedBySpan(angle) || RotatedBySpan(oangle);
    // The ends are inclusive, so boxes of 0..9 and 9..20 share column 9.
    const int64_t i0 = TruncInt(std::max(box[0], otherBox[0]));
    const int64_t i1 = TruncInt(std::min(box[2], otherBox[2]));
    const int64_t j0 = TruncInt(std::max(box[1], otherBox[1]));
    const int64_t j1 = TruncInt(std::min(box[3], otherBox[3]));
    // There is no window test here: a sprite without bits is solid at whatever sample it is asked
    // about, which leans on the ranges being clipped to both boxes.
    auto solid = [](const CSprite* s, const SpriteMask& m, int32_t pu, int32_t pv) {
        return !m.bits || s->TestMaskPoint(pu, pv, m);
    };
    // A plain shift: i 12, x 10 and origin 3 give column 5. Double holds the whole coordinates
    // exactly, where float would lose units above 16777216.
    if (unitScales && !rotated) {
        for (int64_t i = i0; i <= i1; ++i)
            for (int64_t j = j0; j <= j1; ++j)
                if (solid(this, maskA, Double_SaturateInt32(double(i) - x + xOrigin),
                          Double_SaturateInt32(double(j) - y + yOrigin)) &&
                    solid(other, maskB, Double_SaturateInt32(double(i) - ox + other->xOrigin),
                          Double_SaturateInt32(double(j) - oy + other->yOrigin)))
                    return true;
        return false;
    }
    // A mirrored sprite covers the pixels before its position. At x 10 with scale -1, world pixel
    // 9 must show column 0: the shift gives 9 - 9 = 0, where the bare position would give column
    // 1.
    const float ax = float(x) - (xscale < 0.0f ? 1.0f : 0.0f);
    const float ay = float(y) - (yscale < 0.0f ? 1.0f : 0.0f);
    const float bx = float(ox) - (oxscale < 0.0f ? 1.0f : 0.0f);
    const float by = float(oy) - (oyscale < 0.0f ? 1.0f : 0.0f);
    const Turn tA = TurnOf(angle), tB = TurnOf(oangle);
    auto accepts = [&](const CSprite* s, const SpriteMask& m, float px, float py, float sx,
                       float sy, const Turn& t, float X, float Y) {
        float u, v;
        s->WorldToImage(X, Y, px, py, sx, sy, rotated, t.s, t.c, &u, &v);
        // The world box around a rotated image is larger than the image, so samples in its corners
        // must be refused. The whole image is the limit here, and the bounding box comes in with
        // the mask.
        if (rotated && !(0.0f <= u && u < float(s->width) && 0.0f <= v && v < float(s->height)))
            return false;
        return solid(s, m, TruncInt(u), TruncInt(v));
    };
    for (int64_t i = i0; i <= i1; ++i)
        for (int64_t j = j0; j <= j1; ++j)
            if (accepts(this, maskA, ax, ay, xscale, yscale, tA, float(i), float(j)) &&
                accepts(other, maskB, bx, by, oxscale, oyscale, tB, float(i), float(j)))
                return true;
    return false;
}

namespace {

// The affine map of a tile's world quad onto its source quad, and the source range.
struct TileMap {
    float left, top, ax, bx, ay, by; // sx = P0.x + (X - left)·ax + (Y - top)·bx, sy likewise
    float p0x, p0y;
    float sx0, sx1, sy0, sy1;

    // Corner 0 is the anchor, corner 1 gives the first axis and corner 3 the second. The world
    // quad must be upright, as just its x[0], x[1], y[0] and y[3] are read, while the source may
    // be mirrored or turned.
    TileMap(const TileQuad& q, const TileQuad& p) {
        left = q.x[0], top = q.y[0];
        const float w = q.x[1] - q.x[0], h = q.y[3] - q.y[0];
        p0x = p.x[0], p0y = p.y[0];
        // A mirrored tile has world x from 100 to 132 and source x from 64 to 32, so ax is -1 and
        // X 101 maps to 63.
        ax = (p.x[1] - p.x[0]) / w, bx = (p.x[3] - p.x[0]) / h;
        ay = (p.y[1] - p.y[0]) / w, by = (p.y[3] - p.y[0]) / h;
        // Corner 2 lies opposite corner 0, so for an upright source rectangle these three hold
        // both extremes of each axis, whichever way it is flipped.
        sx0 = std::min({p.x[0], p.x[1], p.x[2]}), sx1 = std::max({p.x[0], p.x[1], p.x[2]});
        sy0 = std::min({p.y[0], p.y[1], p.y[2]}), sy1 = std::max({p.y[0], p.y[1], p.y[2]});
    }
    void Map(float X, float Y, float* sx, float* sy) const {
        *sx = p0x + (X - left) * ax + (Y - top) * bx;
        *sy = p0y + (X - left) * ay + (Y - top) * by;
    }
};

} // namespace

// Called on the tileset's sprite, as TestMaskPoint checks the source point against this sprite's
// box. A null tileMask makes the whole source range solid.
bool CSprite::TileSourceSolid(const SpriteMask* tileMask, const TileQuad& world,
                              const TileQuad& source, float X, float Y) const {
    const TileMap m(world, source);
    float sx, sy;
    m.Map(X, Y, &sx, &sy);
    // Closed at both ends, so a sample exactly on the tile's far edge still counts.
    if (!(m.sx0 <= sx && sx <= m.sx1 && m.sy0 <= sy && sy <= m.sy1)) return false;
    return !tileMask || TestMaskPoint(TruncInt(sx), TruncInt(sy), *tileMask);
}

bool CSprite::PreciseCollideTileRect(const SpriteMask* tileMask, const TileQuad& world,
                                     const TileQuad& source, float x1, float y1, float x2,
                                     float y2) const {
    const ProfilerScope marker(PROFILER_RUNNER, PROFILE_PRECISE_COLLISION);
    // The corners may be given in any order.
    const float left = std::min(x1, x2), right = std::max(x1, x2);
    const float top = std::min(y1, y2), bottom = std::max(y1, y2);
    // Clipped to the tile, so a large rectangle costs no more than the tile's own pixels.
    const CentreRange cols = CentresOf(std::max(left, world.x[0]), std::min(right, world.x[1]));
    const CentreRange rows = CentresOf(std::max(top, world.y[0]), std::min(bottom, world.y[3]));
    for (int64_t i = cols.first; double(i) + 0.5 < double(cols.ceil); ++i)
        for (int64_t j = rows.first; double(j) + 0.5 < double(rows.ceil); ++j)
            if (TileSourceSolid(tileMask, world, source, float(i) + 0.5f, float(j) + 0.5f))
                return true;
    return false;
}

bool CSprite::PreciseCollideTileEllipse(const SpriteMask* tileMask, const TileQuad& world,
                                        const TileQuad& source, float x1, float y1, float x2,
                                        float y2) const {
    const ProfilerScope marker(PROFILER_RUNNER, PROFILE_PRECISE_COLLISION);
    const float left = std::min(x1, x2), right = std::max(x1, x2);
    const float top = std::min(y1, y2), bottom = std::max(y1, y2);
    const float cx = (left + right) / 2.0f, cy = (top + bottom) / 2.0f;
    const float rx = (right - left) / 2.0f, ry = (bottom - top) / 2.0f;
    // Rows carry two coordinates. With a top of 2 the ellipse is tested at j = 2, 3 and so on,
    // while the tile is sampled at 2.5, 3.5 and so on. Columns use the whole i for both.
    const float rowStart = float(RangeFloor(std::max(top, world.y[0]))) + 0.5f;
    const int64_t i0 = TruncInt(float(RangeFloor(std::max(left, world.x[0]))) + 0.5f);
    const int64_t j0 = TruncInt(rowStart);
    // The ceiling is included and can lie past the tile or the ellipse; the two tests in the loop
    // sort such samples out.
    const int64_t i1 = RangeCeil(std::min(right, world.x[1]));
    const int64_t j1 = RangeCeil(std::min(bottom, world.y[3]));
    for (int64_t i = i0; i <= i1; ++i)
        for (int64_t j = j0; j <= j1; ++j) {
            const float ex = (float(i) - cx) / rx, ey = (float(j) - cy) / ry;
            // The negation also skips the NaN that a zero radius can give.
            if (!(ex * ex + ey * ey <= 1.0f)) continue;
            if (TileSourceSolid(tileMask, world, source, float(i), rowStart + float(j - j0)))
                return true;
        }
    return false;
}

bool CSprite::PreciseCollideTileLine(const SpriteMask* tileMask, const TileQuad& world,
                                     const TileQuad& source, float x1, float y1, float x2,
                                     float y2) const {
    // Taken apart first because both branches below divide by the longer difference.
    if (x2 - x1 == 0.0f && y2 - y1 == 0.0f) return TileSourceSolid(tileMask, world, source, x2, y2);
    if (std::fabs(x2 - x1) >= std::fabs(y2 - y1)) {
        // This branch walks toward larger x and counts on x1 not exceeding x2; the steep branch
        // orders its ends itself.
        const int64_t i0 = TruncInt(std::max(world.x[0], x1));
        const int64_t i1 = TruncInt(std::min(world.x[1], x2));
        const float slope = (y2 - y1) / (x2 - x1);
        // The height is worked out for the whole column i0, which may lie just before x1: for x1
        // 2.6 it is taken at 2, on the segment's extension.
        float Y = (float(i0) - x1) / (x2 - x1) * (y2 - y1) + y1;
        for (int64_t i = i0; i <= i1; ++i, Y += slope)
            if (TileSourceSolid(tileMask, world, source, float(i), Y)) return true;
        return false;
    }
    // Steep segments walk down the rows, so the upper end has to come first.
    if (y1 > y2) std::swap(x1, x2), std::swap(y1, y2);
    const int64_t j0 = TruncInt(std::max(world.y[0], y1));
    const int64_t j1 = TruncInt(std::min(world.y[3], y2));
    const float step = (x2 - x1) / (y2 - y1);
    float X = (float(j0) - y1) / (y2 - y1) * (x2 - x1) + x1;
    for (int64_t j = j0; j <= j1; ++j, X += step)
        if (TileSourceSolid(tileMask, world, source, X, float(j))) return true;
    return false;
}

// Tests the placed sprite against one tile: a sample must be solid in the sprite and in the tile's
// source. The tile's mask is read through tileset, whose box it belongs to.
bool CSprite::PreciseCollideSpriteTile(int32_t frame, const float box[4], float x, float y,
                                       float xscale, float yscale, float angle,
                                       const TileQuad& world, const TileQuad& source,
                                       const SpriteMask* tileMask, const CSprite* tileset) const {
    const ProfilerScope marker(PROFILER_RUNNER, PROFILE_PRECISE_COLLISION);
    // The window is half-open, hence the added 1. For a precise sprite it is also held to the
    // image: a box of -2..40 on a width of 32 becomes 0 to 32.
    float wl = bboxLeft, wr = bboxRight + 1.0f, wt = bboxTop, wb = bboxBottom + 1.0f;
    if (collisionKind == SPRITE_COLLISION_PRECISE) {
        wl = std::max(wl, 0.0f), wr = std::min(wr, float(width));
        wt = std::max(wt, 0.0f), wb = std::min(wb, float(height));
    }
    const SpriteMask mask = GetFrameMask(frame);
    // Built once for all samples, unlike in TileSourceSolid, which makes one for each call.
    const TileMap m(world, source);
    // The source point of a sample in the half-open source range, on a solid tile pixel.
    auto tileHit = [&](float X, float Y) {
        float sx, sy;
        m.Map(X, Y, &sx, &sy);
        // The far edge is left out: for a source of 64 to 96, a sample at 96 is already beyond the
        // tile.
        if (!(m.sx0 <= sx && sx < m.sx1 && m.sy0 <= sy && sy < m.sy1)) return false;
        return !tileMask || tileset->TestMaskPoint(TruncInt(sx), TruncInt(sy), *tileMask);
    };
    const CentreRange cols = CentresOf(std::max(box[0], world.x[0]), std::min(box[2], world.x[1]));
    const CentreRange rows = CentresOf(std::max(box[1], world.y[0]), std::min(box[3], world.y[3]));
    const bool rotated = RotatedBySpan(angle);
    const Turn t = TurnOf(angle);
    for (int64_t i = cols.first; double(i) + 0.5 < double(cols.ceil); ++i) {
        const float X = float(i) + 0.5f;
        // As in the rectangle test, an unrotated sprite lets a whole column be dropped by its u
        // alone.
        if (!rotated) {
            const float u = (X - x) / xscale + float(xOrigin);
            if (!(wl <= u && u < wr)) continue;
        }
        for (int64_t j = rows.first; double(j) + 0.5 < double(rows.ceil); ++j) {
            const float Y = float(j) + 0.5f;
            float u, v;
            WorldToImage(X, Y, x, y, xscale, yscale, rotated, t.s, t.c, &u, &v);
            // An unrotated sprite without a mask fills its world box, so the column test and the
            // clipped rows suffice. A rotated one leaves the corners of its box empty and needs
            // the window even without bits.
            if (rotated || mask.bits) {
                if (!(wl <= u && u < wr && wt <= v && v < wb)) continue;
                if (mask.bits && !TestMaskPoint(TruncInt(u), TruncInt(v), mask)) continue;
            }
            // Nothing is left to look up when the tile is solid throughout and the sample already
            // lies in the clipped ranges.
            if (!rotated && !tileMask) return true;
            if (tileHit(X, Y)) return true;
        }
    }
    return false;
}
