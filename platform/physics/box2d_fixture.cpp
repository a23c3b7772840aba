// Fixtures: shapes checked and built for the engine, material, filter and the queries.
#include "platform/physics/box2d_internal.h"

// Builds engine fixtures from plain descriptions and reads, changes and queries them afterwards.
// Creation checks the lock, the material values and the shape in that order, so a refused
// description leaves the body untouched. The category and mask words travel in the fixture's user
// data, because the engine's own filter bits are 16 bits wide, while the group stays in the
// engine's filter. The filter getter and setter must therefore keep both places in step.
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
    PhysShapeHolder holder;
    if (!PhysShape_Make(def.shape, &holder)) return nullptr;
    b2FixtureDef fd;
    fd.shape = holder.shape;
    fd.friction = def.friction;
    fd.restitution = def.restitution;
    fd.density = def.density;
    fd.isSensor = def.sensor;
    fd.filter.groupIndex = def.filter.group;
    // Set before the fixture enters the broad phase, so the first pairs see it.
    fd.userData.pointer = static_cast<uintptr_t>(def.filter.category) |
                          (static_cast<uintptr_t>(def.filter.mask) << 32);
    // The engine clones the shape, so the holder may go out of scope when this returns. A positive
    // density also recomputes the body's mass, replacing values set by PhysBody_SetMassData.
    b2Fixture* made = b->CreateFixture(&fd);
    return Handle(made);
}

// The handle is dead after success, and the body's mass is recomputed from the fixtures left.
bool PhysBody_DestroyFixture(PhysBody* body, PhysFixture* fixture) {
    if (!PhysCheckUnlocked(Body(body)->GetWorld())) return false;
    Body(body)->DestroyFixture(Fix(fixture));
    return true;
}

PhysBody* PhysFixture_Body(PhysFixture* fixture) {
    return Handle(Fix(fixture)->GetBody());
}

bool PhysFixture_IsSensor(const PhysFixture* fixture) {
    return Fix(fixture)->IsSensor();
}

// The cast relies on PhysShapeKind using the same numbers as b2Shape::Type.
PhysShapeKind PhysFixture_ShapeKind(const PhysFixture* fixture) {
    return static_cast<PhysShapeKind>(Fix(fixture)->GetType());
}

// For shapes other than circles this is the engine's thin collision skin, not a size.
float PhysFixture_Radius(const PhysFixture* fixture) {
    return Fix(fixture)->GetShape()->m_radius;
}

PhysVec PhysFixture_CircleCentre(const PhysFixture* fixture) {
    if (Fix(fixture)->GetType() != b2Shape::e_circle) return PhysVec{0.0f, 0.0f};
    return P(static_cast<const b2CircleShape*>(Fix(fixture)->GetShape())->m_p);
}

// The caller's array needs room for b2_maxPolygonVertices points. They are the engine's hull, so
// their number and order can differ from the points given at creation.
int32_t PhysFixture_PolygonVertices(const PhysFixture* fixture, PhysVec* out) {
    if (Fix(fixture)->GetType() != b2Shape::e_polygon) return 0;
    const auto* p = static_cast<const b2PolygonShape*>(Fix(fixture)->GetShape());
    for (int32_t i = 0; i < p->m_count; ++i)
        out[i] = P(p->m_vertices[i]);
    return p->m_count;
}

float PhysFixture_GetDensity(const PhysFixture* fixture) {
    return Fix(fixture)->GetDensity();
}

// The body's mass stays as it was until PhysBody_ResetMassData is called.
bool PhysFixture_SetDensity(PhysFixture* fixture, float density) {
    if (!PhysValid(density) || density < 0.0f)
        return PhysFail("b2IsValid(density) && density >= 0.0f");
    Fix(fixture)->SetDensity(density);
    return true;
}

float PhysFixture_GetFriction(const PhysFixture* fixture) {
    return Fix(fixture)->GetFriction();
}

// Contacts that already exist keep the friction they were created with.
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
    // The low half is the category and the high half the mask: 0x0000FFFF00000002 gives category 2
    // and mask 0xFFFF. This needs a 64-bit uintptr_t.
    f.category = static_cast<uint32_t>(word & 0xFFFFFFFFu);
    f.mask = static_cast<uint32_t>(word >> 32);
    f.group = Fix(fixture)->GetFilterData().groupIndex;
    return f;
}

void PhysFixture_SetFilter(PhysFixture* fixture, const PhysFilter& filter) {
    b2Fixture* f = Fix(fixture);
    // Stored before SetFilterData, so the new words are in place when the contacts are filtered
    // again.
    PhysFilter_Store(f, filter.category, filter.mask);
    b2Filter data = f->GetFilterData();
    data.groupIndex = filter.group;
    // Also flags the fixture's contacts for filtering again.
    f->SetFilterData(data);
}

// Writes fraction and normal only on a hit; invalid input gives a quiet false.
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
    // A chain has one child per edge, so the ray is tried against each of them.
    for (int32_t child = 0; child < shape->GetChildCount(); ++child) {
        b2RayCastOutput out;
        if (!shape->RayCast(&out, in, f->GetBody()->GetTransform(), child)) continue;
        // Keeps the nearest hit: fractions 0.7 and then 0.3 leave 0.3. Testing hit first avoids
        // reading the caller's unset fraction.
        if (!hit || out.fraction < *fraction) {
            *fraction = out.fraction;
            *normal = P(out.normal);
            hit = true;
        }
    }
    return hit;
}

// Asks whether a would touch b if it stood at the given transform; a's body is not moved, and b is
// taken where it is.
bool PhysFixture_TestOverlap(const PhysFixture* a, PhysVec position, float angle,
                             const PhysFixture* b) {
    if (!PhysValid(position) || !PhysValid(angle)) return false;
    const b2Transform xfA(V(position), b2Rot(angle));
    return b2TestOverlap(Fix(a)->GetShape(), 0, Fix(b)->GetShape(), 0, xfA,
                         Fix(b)->GetBody()->GetTransform());
}
