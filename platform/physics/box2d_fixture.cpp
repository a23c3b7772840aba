// Fixtures: shapes checked and built for the engine, material, filter and the queries.
#include <algorithm>
#include <vector>

#include "platform/physics/box2d_internal.h"

namespace {

bool ValidPoints(const PhysShape& s) {
    for (int32_t i = 0; i < s.count; ++i)
        if (!PhysValid(s.points[i])) return false;
    return true;
}

float Cross(b2Vec2 o, b2Vec2 a, b2Vec2 b) { return b2Cross(a - o, b - o); }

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
    std::sort(ps.begin(), ps.end(),
              [](b2Vec2 a, b2Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    std::vector<b2Vec2> hull(2 * ps.size());
    size_t k = 0;
    for (size_t i = 0; i < ps.size(); ++i) {
        while (k >= 2 && Cross(hull[k - 2], hull[k - 1], ps[i]) <= 0.0f) --k;
        hull[k++] = ps[i];
    }
    for (size_t i = ps.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && Cross(hull[k - 2], hull[k - 1], ps[i - 1]) <= 0.0f) --k;
        hull[k++] = ps[i - 1];
    }
    if (k < 4) return PhysFail("m >= 3");
    float area = 0.0f;
    for (size_t i = 0; i + 1 < k; ++i)
        area += b2Cross(hull[i], hull[i + 1]);
    return 0.5f * area > b2_epsilon || PhysFail("area > b2_epsilon");
}

bool ChainAccepted(const PhysShape& s) {
    if (s.count < (s.loop ? 3 : 2)) return PhysFail(s.loop ? "count >= 3" : "count >= 2");
    for (int32_t i = 1; i < s.count; ++i)
        if (b2DistanceSquared(V(s.points[i - 1]), V(s.points[i])) <=
            b2_linearSlop * b2_linearSlop)
            return PhysFail("b2DistanceSquared(v1, v2) > b2_linearSlop * b2_linearSlop");
    return true;
}

// Runs with the engine shape made from the description; false when it is refused.
template <typename F>
bool WithShape(const PhysShape& s, F&& use) {
    if (!PhysValid(s.centre) || !PhysValid(s.radius) || !ValidPoints(s))
        return PhysFail("shape.IsValid()");
    switch (s.kind) {
    case PHYS_SHAPE_CIRCLE: {
        b2CircleShape c;
        c.m_p = V(s.centre);
        c.m_radius = s.radius;
        use(c);
        return true;
    }
    case PHYS_SHAPE_EDGE: {
        if (s.count < 2) return PhysFail("count == 2");
        b2EdgeShape e;
        e.SetTwoSided(V(s.points[0]), V(s.points[1]));
        use(e);
        return true;
    }
    case PHYS_SHAPE_POLYGON: {
        if (!PolygonAccepted(s)) return false;
        b2PolygonShape p;
        p.Set(reinterpret_cast<const b2Vec2*>(s.points), s.count);
        use(p);
        return true;
    }
    case PHYS_SHAPE_CHAIN: {
        if (!ChainAccepted(s)) return false;
        b2ChainShape c;
        const b2Vec2* v = reinterpret_cast<const b2Vec2*>(s.points);
        if (s.loop) {
            c.CreateLoop(v, s.count);
        } else {
            // Ghost vertices continue the end edges straight on.
            const b2Vec2 prev = v[0] + (v[0] - v[1]);
            const b2Vec2 next = v[s.count - 1] + (v[s.count - 1] - v[s.count - 2]);
            c.CreateChain(v, s.count, prev, next);
        }
        use(c);
        return true;
    }
    }
    return PhysFail("shape kind");
}

} // namespace

PhysFixture* PhysBody_CreateFixture(PhysBody* body, const PhysFixtureDef& def) {
    b2Body* b = Body(body);
    if (!PhysCheckUnlocked(b->GetWorld())) return nullptr;
    if (!PhysValid(def.density) || def.density < 0.0f) {
        PhysFail("b2IsValid(density) && density >= 0.0f");
        return nullptr;
    }
    if (!PhysValid(def.friction) || !PhysValid(def.restitution)) {
        PhysFail("b2IsValid(friction)");
        return nullptr;
    }
    b2Fixture* made = nullptr;
    WithShape(def.shape, [&](const b2Shape& shape) {
        b2FixtureDef fd;
        fd.shape = &shape;
        fd.friction = def.friction;
        fd.restitution = def.restitution;
        fd.density = def.density;
        fd.isSensor = def.sensor;
        fd.filter.groupIndex = def.filter.group;
        // Set before the fixture enters the broad phase, so the first pairs see it.
        fd.userData.pointer = static_cast<uintptr_t>(def.filter.category) |
                              (static_cast<uintptr_t>(def.filter.mask) << 32);
        made = b->CreateFixture(&fd);
    });
    return Handle(made);
}

bool PhysBody_DestroyFixture(PhysBody* body, PhysFixture* fixture) {
    if (!PhysCheckUnlocked(Body(body)->GetWorld())) return false;
    Body(body)->DestroyFixture(Fix(fixture));
    return true;
}

PhysBody* PhysFixture_Body(PhysFixture* fixture) { return Handle(Fix(fixture)->GetBody()); }

bool PhysFixture_IsSensor(const PhysFixture* fixture) { return Fix(fixture)->IsSensor(); }

PhysShapeKind PhysFixture_ShapeKind(const PhysFixture* fixture) {
    return static_cast<PhysShapeKind>(Fix(fixture)->GetType());
}

float PhysFixture_Radius(const PhysFixture* fixture) { return Fix(fixture)->GetShape()->m_radius; }

PhysVec PhysFixture_CircleCentre(const PhysFixture* fixture) {
    if (Fix(fixture)->GetType() != b2Shape::e_circle) return PhysVec{0.0f, 0.0f};
    return P(static_cast<const b2CircleShape*>(Fix(fixture)->GetShape())->m_p);
}

int32_t PhysFixture_PolygonVertices(const PhysFixture* fixture, PhysVec* out) {
    if (Fix(fixture)->GetType() != b2Shape::e_polygon) return 0;
    const auto* p = static_cast<const b2PolygonShape*>(Fix(fixture)->GetShape());
    for (int32_t i = 0; i < p->m_count; ++i)
        out[i] = P(p->m_vertices[i]);
    return p->m_count;
}

float PhysFixture_GetDensity(const PhysFixture* fixture) { return Fix(fixture)->GetDensity(); }

bool PhysFixture_SetDensity(PhysFixture* fixture, float density) {
    if (!PhysValid(density) || density < 0.0f)
        return PhysFail("b2IsValid(density) && density >= 0.0f");
    Fix(fixture)->SetDensity(density);
    return true;
}

float PhysFixture_GetFriction(const PhysFixture* fixture) { return Fix(fixture)->GetFriction(); }

void PhysFixture_SetFriction(PhysFixture* fixture, float friction) {
    Fix(fixture)->SetFriction(friction);
}

float PhysFixture_GetRestitution(const PhysFixture* fixture) {
    return Fix(fixture)->GetRestitution();
}

void PhysFixture_SetRestitution(PhysFixture* fixture, float restitution) {
    Fix(fixture)->SetRestitution(restitution);
}

PhysFilter PhysFixture_GetFilter(const PhysFixture* fixture) {
    const uintptr_t word = const_cast<b2Fixture*>(Fix(fixture))->GetUserData().pointer;
    PhysFilter f;
    f.category = static_cast<uint32_t>(word & 0xFFFFFFFFu);
    f.mask = static_cast<uint32_t>(word >> 32);
    f.group = Fix(fixture)->GetFilterData().groupIndex;
    return f;
}

void PhysFixture_SetFilter(PhysFixture* fixture, const PhysFilter& filter) {
    b2Fixture* f = Fix(fixture);
    PhysFilter_Store(f, filter.category, filter.mask);
    b2Filter data = f->GetFilterData();
    data.groupIndex = filter.group;
    // Also flags the fixture's contacts for filtering again.
    f->SetFilterData(data);
}

bool PhysFixture_RayCast(const PhysFixture* fixture, PhysVec p1, PhysVec p2, float maxFraction,
                         float* fraction, PhysVec* normal) {
    if (!PhysValid(p1) || !PhysValid(p2) || !PhysValid(maxFraction)) return false;
    const b2Fixture* f = Fix(fixture);
    const b2Shape* shape = f->GetShape();
    b2RayCastInput in;
    in.p1 = V(p1);
    in.p2 = V(p2);
    in.maxFraction = maxFraction;
    bool hit = false;
    for (int32_t child = 0; child < shape->GetChildCount(); ++child) {
        b2RayCastOutput out;
        if (!shape->RayCast(&out, in, f->GetBody()->GetTransform(), child)) continue;
        if (!hit || out.fraction < *fraction) {
            *fraction = out.fraction;
            *normal = P(out.normal);
            hit = true;
        }
    }
    return hit;
}

bool PhysFixture_TestOverlap(const PhysFixture* a, PhysVec position, float angle,
                             const PhysFixture* b) {
    if (!PhysValid(position) || !PhysValid(angle)) return false;
    const b2Transform xfA(V(position), b2Rot(angle));
    return b2TestOverlap(Fix(a)->GetShape(), 0, Fix(b)->GetShape(), 0, xfA,
                         Fix(b)->GetBody()->GetTransform());
}
