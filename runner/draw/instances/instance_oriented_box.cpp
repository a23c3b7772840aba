// Oriented boxes and separating-axis tests.
#include "runner/draw/instances/instance_oriented_box.h"

#include <algorithm>
#include <cmath>

#include "runner/core/instances/instance.h"
#include "runner/draw/sprites/sprite.h"

namespace {

constexpr float kPi = 3.1415927f;

// Projects each vertex on the axis by a dot product and keeps the range. Vertex 0 seeds both ends,
// so the shape needs at least one vertex.
void Project(const ConvexShape& s, const float axis[2], float* low, float* high) {
    *low = *high = s.x[0] * axis[0] + s.y[0] * axis[1];
    for (int32_t i = 1; i < s.count; ++i) {
        float p = s.x[i] * axis[0] + s.y[i] * axis[1];
        *low = std::min(*low, p);
        *high = std::max(*high, p);
    }
}

} // namespace

// Extents are relative to the sprite's origin. The right and bottom bounds are inclusive pixels,
// hence the added 1: bounds 0 to 15 with origin 8 and scale 2 give -16 to 16. A negative scale
// leaves left greater than right, which the projections tolerate.
void Instance_LocalExtents(const CInstance* instance, const CSprite* s, float e[4]) {
    if (s->HasNineSlice()) {
        s->GetScaledBBox(instance->image_xscale, instance->image_yscale, e);
        return;
    }
    auto ox = static_cast<float>(s->xOrigin);
    auto oy = static_cast<float>(s->yOrigin);
    e[0] = (std::min(s->bboxLeft, s->bboxRight) - ox) * instance->image_xscale;
    e[1] = (std::min(s->bboxTop, s->bboxBottom) - oy) * instance->image_yscale;
    e[2] = (std::max(s->bboxLeft, s->bboxRight) - ox + 1.0f) * instance->image_xscale;
    e[3] = (std::max(s->bboxTop, s->bboxBottom) - oy + 1.0f) * instance->image_yscale;
}

OrientedBox Instance_GetOrientedBox(const CInstance* instance, const CSprite* sprite) {
    float e[4];
    Instance_LocalExtents(instance, sprite, e);
    // The angle is negated because y grows downwards: at 90 degrees the local point (10, 0) lands
    // at (x, y - 10), above the origin.
    float theta = -instance->image_angle * kPi / 180.0f;
    float c = std::cos(theta);
    float s = std::sin(theta);
    const float u[4] = {e[0], e[2], e[2], e[0]};
    const float v[4] = {e[1], e[1], e[3], e[3]};
    OrientedBox box;
    for (int i = 0; i < 4; ++i) {
        box.x[i] = instance->x + c * u[i] - s * v[i];
        box.y[i] = instance->y + s * u[i] + c * v[i];
    }
    return box;
}

// Opposite sides are parallel, so the first two edges suffice. The array needs room for two more
// axes after count.
int32_t OrientedBox_AddNormals(const OrientedBox& box, float axes[][2], int32_t count) {
    for (int i = 0; i < 2; ++i) {
        float dx = box.x[i + 1] - box.x[i];
        float dy = box.y[i + 1] - box.y[i];
        float length = std::sqrt(dx * dx + dy * dy);
        // An edge collapsed by a zero scale has no normal and would divide by zero, so fewer than
        // two axes may be added.
        if (length <= 0.0f) continue;
        axes[count][0] = -dy / length;
        axes[count][1] = dx / length;
        ++count;
    }
    return count;
}

// A gap on one axis proves separation. Ranges that only touch are not separated, and without axes
// the answer is false.
bool Shapes_Separated(const ConvexShape& a, const ConvexShape& b, const float axes[][2],
                      int32_t axisCount) {
    for (int32_t i = 0; i < axisCount; ++i) {
        float aLow, aHigh, bLow, bHigh;
        Project(a, axes[i], &aLow, &aHigh);
        Project(b, axes[i], &bLow, &bHigh);
        if (aHigh < bLow || bHigh < aLow) return true;
    }
    return false;
}

bool OrientedBox_SeparatedFromCircle(const OrientedBox& box, float cx, float cy, float radius) {
    float axes[2][2];
    int32_t n = OrientedBox_AddNormals(box, axes, 0);
    const ConvexShape shape{box.x, box.y, 4};
    for (int32_t i = 0; i < n; ++i) {
        float low, high;
        Project(shape, axes[i], &low, &high);
        // The axes have unit length, so the circle covers its projected centre plus and minus the
        // radius.
        float p = cx * axes[i][0] + cy * axes[i][1];
        if (p + radius < low || p - radius > high) return true;
    }
    return false;
}
