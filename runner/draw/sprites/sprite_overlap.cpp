// Shape-against-box tests of the tilemap collisions: an ellipse's lattice points and a segment's
// whole-pixel steps against a box.
#include <algorithm>
#include <cmath>

#include "runner/core/values/double_saturate.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/run/profiler/profiler.h"

namespace {

// Floor and ceiling exact for |v| below 32768, held at the integer range beyond.
int64_t Floor32768(float v) {
    // The shift makes the value positive, so that truncation rounds down: -1.5 becomes 32766.5,
    // then 32766, then -2.
    return int64_t(Double_SaturateInt32(v + 32768.0f)) - 32768;
}

int64_t Ceil32768(float v) {
    return 32768 - int64_t(Double_SaturateInt32(32768.0f - v));
}

// The first lattice line of a range: the floor plus a half, truncated toward zero.
int64_t First(float lo) {
    // A floor of 2 gives 2.5 and so 2; a floor of -3 gives -2.5 and so -2.
    return Double_SaturateInt64(double(Floor32768(lo)) + 0.5);
}

} // namespace

// Tests the ellipse inscribed in x1..x2 and y1..y2. With no width or height the division gives
// infinity or NaN, the comparison fails and nothing is hit.
bool Sprite_EllipseOverlapsRect(const float box[4], float x1, float y1, float x2, float y2) {
    const ProfilerScope marker(PROFILER_RUNNER, PROFILE_PRECISE_COLLISION);
    const float cx = (x1 + x2) / 2.0f, rx = (x2 - x1) / 2.0f;
    const float cy = (y1 + y2) / 2.0f, ry = (y2 - y1) / 2.0f;
    const int64_t i1 = Ceil32768(std::min(x2, box[2]));
    const int64_t j1 = Ceil32768(std::min(y2, box[3]));
    for (int64_t px = First(std::max(x1, box[0])); px <= i1; ++px)
        for (int64_t py = First(std::max(y1, box[1])); py <= j1; ++py) {
            const float ex = (float(px) - cx) / rx, ey = (float(py) - cy) / ry;
            if (ex * ex + ey * ey <= 1.0f) return true;
        }
    return false;
}

bool Sprite_LineOverlapsRect(const float box[4], float x1, float y1, float x2, float y2) {
    const float left = box[0], top = box[1], right = box[2], bottom = box[3];
    // A single point uses half-open edges, so one on the right or bottom edge misses; the steps
    // below count those edges as inside.
    if (x1 == x2 && y1 == y2) return left <= x1 && x1 < right && top <= y1 && y1 < bottom;
    auto inside = [&](float x, float y) {
        return left <= x && x <= right && top <= y && y <= bottom;
    };
    if (std::fabs(x2 - x1) >= std::fabs(y2 - y1)) {
        const float slope = (y2 - y1) / (x2 - x1);
        // Walks toward larger x, so it counts on x1 not exceeding x2.
        const int64_t i0 = Double_SaturateInt32(std::max(left, x1));
        const int64_t i1 = Double_SaturateInt32(std::min(right, x2));
        // From (0,0) to (10,5) with the box starting at 4, y starts at 2 and grows by 0.5 a
        // column.
        float y = (float(i0) - x1) / (x2 - x1) * (y2 - y1) + y1;
        for (int64_t i = i0; i <= i1; ++i, y += slope)
            if (inside(float(i), y)) return true;
        return false;
    }
    // The steep case walks down the rows and so orders its ends first.
    if (y1 > y2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
        x1 = std::trunc(x1);
        y1 = std::trunc(y1);
    }
    const float slope = (x2 - x1) / (y2 - y1);
    const int64_t j0 = Double_SaturateInt32(std::max(top, y1));
    const int64_t j1 = Double_SaturateInt32(std::min(bottom, y2));
    float x = (float(j0) - y1) / (y2 - y1) * (x2 - x1) + x1;
    for (int64_t j = j0; j <= j1; ++j, x += slope)
        if (inside(x, float(j))) return true;
    return false;
}
