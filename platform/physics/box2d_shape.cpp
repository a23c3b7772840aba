// Shapes described by value, checked as the engine would and made into the engine's shapes.
#include <algorithm>
#include <vector>

#include "platform/physics/box2d_internal.h"

namespace {

// Looks at the numbers only; a count of 0 passes here and is judged by shape kind later.
bool ValidPoints(const PhysShape& s) {
    for (int32_t i = 0; i < s.count; ++i)
        if (!PhysValid(s.points[i])) return false;
    return true;
}

// Positive when o, a, b turn left, zero when they lie on one line.
float Cross(b2Vec2 o, b2Vec2 a, b2Vec2 b) {
    return b2Cross(a - o, b - o);
}

// The engine welds points closer than half the linear slop, takes the convex hull and needs
// three or more hull points enclosing some area.
bool PolygonAccepted(const PhysShape& s) {
    if (s.count < 3 || s.count > b2_maxPolygonVertices) return PhysFail("3 <= count && count <= 8");
    std::vector<b2Vec2> ps;
    for (int32_t i = 0; i < s.count; ++i) {
        const b2Vec2 v = V(s.points[i]);
        bool unique = true;
        for (const b2Vec2& q : ps)
            if (b2DistanceSquared(v, q) < 0.25f * b2_linearSlop * b2_linearSlop) unique = false;
        if (unique) ps.push_back(v);
    }
    if (ps.size() < 3) return PhysFail("n >= 3");
    // The hull is built by sweeping from left to right, so it depends on this order, with ties in
    // x broken by y.
    std::sort(ps.begin(), ps.end(),
              [](b2Vec2 a, b2Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    std::vector<b2Vec2> hull(2 * ps.size());
    size_t k = 0;
    for (size_t i = 0; i < ps.size(); ++i) {
        // Drops the last point unless the turn is strictly left, which also removes points lying
        // along an edge.
        while (k >= 2 && Cross(hull[k - 2], hull[k - 1], ps[i]) <= 0.0f)
            --k;
        hull[k++] = ps[i];
    }
    // Sweeps back for the upper side; t keeps the finished lower side from being popped.
    for (size_t i = ps.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && Cross(hull[k - 2], hull[k - 1], ps[i - 1]) <= 0.0f)
            --k;
        hull[k++] = ps[i - 1];
    }
    // The first point is repeated at the end, so three corners make k = 4. Points (0,0), (1,0),
    // (2,0) end with k = 3 and are refused.
    if (k < 4) return PhysFail("m >= 3");
    // The repeated point closes the sum: a unit square adds up to 2, and half of that is its area.
    float area = 0.0f;
    for (size_t i = 0; i + 1 < k; ++i)
        area += b2Cross(hull[i], hull[i + 1]);
    return 0.5f * area > b2_epsilon || PhysFail("area > b2_epsilon");
}

bool ChainAccepted(const PhysShape& s) {
    if (s.count < (s.loop ? 3 : 2)) return PhysFail(s.loop ? "count >= 3" : "count >= 2");
    for (int32_t i = 1; i < s.count; ++i)
        if (b2DistanceSquared(V(s.points[i - 1]), V(s.points[i])) <= b2_linearSlop * b2_linearSlop)
            return PhysFail("b2DistanceSquared(v1, v2) > b2_linearSlop * b2_linearSlop");
    return true;
}

} // namespace

// On success out->shape points into the holder itself, so the holder must outlive its use and must
// not be copied meanwhile.
bool PhysShape_Make(const PhysShape& s, PhysShapeHolder* out) {
    if (!PhysValid(s.centre) || !PhysValid(s.radius) || !ValidPoints(s))
        return PhysFail("shape.IsValid()");
    switch (s.kind) {
    case PHYS_SHAPE_CIRCLE: {
        out->circle.m_p = V(s.centre);
        out->circle.m_radius = s.radius;
        out->shape = &out->circle;
        return true;
    }
    case PHYS_SHAPE_EDGE: {
        if (s.count < 2) return PhysFail("count == 2");
        out->edge.SetTwoSided(V(s.points[0]), V(s.points[1]));
        out->shape = &out->edge;
        return true;
    }
    case PHYS_SHAPE_POLYGON: {
        if (!PolygonAccepted(s)) return false;
        // The cast relies on PhysVec being laid out as two floats, like b2Vec2.
        out->polygon.Set(reinterpret_cast<const b2Vec2*>(s.points), s.count);
        out->shape = &out->polygon;
        return true;
    }
    case PHYS_SHAPE_CHAIN: {
        if (!ChainAccepted(s)) return false;
        b2ChainShape& c = out->chain;
        const b2Vec2* v = reinterpret_cast<const b2Vec2*>(s.points);
        if (s.loop) {
            c.CreateLoop(v, s.count);
        } else {
            // Ghost vertices continue the end edges straight on.
            const b2Vec2 prev = v[0] + (v[0] - v[1]);
            // An end running from (3,0) to (4,1) gets the ghost (5,2).
            const b2Vec2 next = v[s.count - 1] + (v[s.count - 1] - v[s.count - 2]);
            c.CreateChain(v, s.count, prev, next);
        }
        out->shape = &c;
        return true;
    }
    }
    return PhysFail("shape kind");
}
