// An instance's body: placing and moving it, forces and impulses, mass, its fixture ids and
// ray casts against its fixtures.
#include "runner/motion/physics/physics_world.h"
#include "runner/run/rooms/room.h"

namespace {

// Carries out the operations on one instance's physics body. The movement and force methods
// quietly do nothing without a body, and forces, impulses and torque also need a dynamic one.
// Points and velocities are passed on unscaled, so callers convert pixels first; RayCast is the
// exception and scales its own end points. Fixtures are known outside by the ids that AddFixture
// hands out and that FindFixture and RemoveFixture look up.
constexpr float kPi = 3.1415927f;

bool IsDynamic(PhysBody* b) {
    return PhysBody_GetType(b) == PHYS_BODY_DYNAMIC;
}

} // namespace

void CPhysicsObject::SetPosition(float x, float y) {
    if (!body) return;
    // Keeps the current angle, and wakes the body only if the move was accepted.
    if (PhysBody_SetTransform(body, PhysVec{x, y}, PhysBody_GetAngle(body)))
        PhysBody_SetAwake(body, true);
}

void CPhysicsObject::SetAngle(float degrees) {
    if (!body) return;
    // The sign is kept here, whereas BindFixture negates the instance's angle, so the caller must
    // pass degrees in the body's own direction.
    if (PhysBody_SetTransform(body, PhysBody_GetPosition(body), degrees * kPi / 180.0f))
        PhysBody_SetAwake(body, true);
}

void CPhysicsObject::SetLinearVelocity(float vx, float vy) {
    if (!body) return;
    // A static body cannot move, so a nonzero velocity first makes it kinematic; a zero velocity
    // leaves it static.
    if (vx * vx + vy * vy > 0.0f && PhysBody_GetType(body) == PHYS_BODY_STATIC)
        PhysBody_SetType(body, PHYS_BODY_KINEMATIC);
    if (PhysBody_GetType(body) != PHYS_BODY_STATIC) PhysBody_SetLinearVelocity(body, {vx, vy});
    PhysBody_SetAwake(body, true);
}

void CPhysicsObject::SetAngularVelocity(float degrees) {
    if (!body) return;
    // Unlike the linear case, a static body stays static and the speed is dropped.
    if (PhysBody_GetType(body) != PHYS_BODY_STATIC)
        PhysBody_SetAngularVelocity(body, degrees * kPi / 180.0f);
    PhysBody_SetAwake(body, true);
}

void CPhysicsObject::ApplyForce(float fx, float fy, float px, float py) {
    if (body && IsDynamic(body)) PhysBody_ApplyForce(body, {fx, fy}, {px, py});
}

void CPhysicsObject::ApplyImpulse(float ix, float iy, float px, float py) {
    if (body && IsDynamic(body)) PhysBody_ApplyLinearImpulse(body, {ix, iy}, {px, py});
}

void CPhysicsObject::ApplyLocalForce(float fx, float fy, float px, float py) {
    if (!body || !IsDynamic(body)) return;
    // Both come in the body's own frame: the force is only turned, while the point is also shifted
    // by the body's position.
    const PhysVec f = PhysBody_GetWorldVector(body, {fx, fy});
    const PhysVec p = PhysBody_GetWorldPoint(body, {px, py});
    PhysBody_ApplyForce(body, f, p);
}

void CPhysicsObject::ApplyLocalImpulse(float ix, float iy, float px, float py) {
    if (!body || !IsDynamic(body)) return;
    const PhysVec i = PhysBody_GetWorldVector(body, {ix, iy});
    const PhysVec p = PhysBody_GetWorldPoint(body, {px, py});
    PhysBody_ApplyLinearImpulse(body, i, p);
}

void CPhysicsObject::ApplyTorque(float torque) {
    if (body && IsDynamic(body)) PhysBody_ApplyTorque(body, torque);
}

void CPhysicsObject::ApplyAngularImpulse(float impulse) {
    if (body && IsDynamic(body)) PhysBody_ApplyAngularImpulse(body, impulse);
}

void CPhysicsObject::SetMassProperties(float mass, float cx, float cy, float inertia) {
    if (body) PhysBody_SetMassData(body, mass, {cx, cy}, inertia);
}

int32_t CPhysicsObject::AddFixture(PhysFixture* fixture) {
    // The id is used up even when the fixture is null or not on this body. Such an id gets no map
    // entry, so FindFixture gives null for it.
    const int32_t id = nextFixtureId++;
    if (!fixture) return id;
    for (PhysFixture* f = PhysBody_FirstFixture(body); f; f = PhysFixture_Next(f))
        if (f == fixture) fixtures[id] = fixture;
    return id;
}

PhysFixture* CPhysicsObject::FindFixture(int32_t id) const {
    auto it = fixtures.find(id);
    return it == fixtures.end() ? nullptr : it->second;
}

bool CPhysicsObject::RemoveFixture(int32_t id) {
    PhysFixture* fixture = FindFixture(id);
    if (!fixture || !body) return false;
    // Has to happen before the fixture is destroyed, so that no contact keeps a pointer to it.
    if (Run_CurrentRoom && Run_CurrentRoom->physicsWorld)
        Run_CurrentRoom->physicsWorld->contacts.ForgetFixture(fixture);
    if (!PhysBody_DestroyFixture(body, fixture)) return false;
    // Reached only after the fixture is gone; if its destruction was refused, the id stays valid.
    fixtures.erase(id);
    return true;
}

bool CPhysicsObject::RayCast(double x1, double y1, double x2, double y2, float maxFraction,
                             float* fraction, float* nx, float* ny) const {
    if (!body || !world) return false;
    const float s = world->pixelToMetreScale;
    const PhysVec p1{static_cast<float>(x1 * s), static_cast<float>(y1 * s)};
    const PhysVec p2{static_cast<float>(x2 * s), static_cast<float>(y2 * s)};
    bool hit = false;
    for (PhysFixture* f = PhysBody_FirstFixture(body); f; f = PhysFixture_Next(f)) {
        float fr;
        PhysVec n;
        if (!PhysFixture_RayCast(f, p1, p2, maxFraction, &fr, &n)) continue;
        // Keeps the smallest fraction, which is the hit nearest the start. The outputs are written
        // only on a hit, and fraction is not read before the first one.
        if (!hit || fr < *fraction) {
            *fraction = fr;
            *nx = n.x;
            *ny = n.y;
            hit = true;
        }
    }
    return hit;
}
