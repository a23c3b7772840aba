// Bodies: transform, velocities, damping, flags, mass and the forces applied to them.
#include "platform/physics/box2d_internal.h"

// Exposes Box2D bodies through opaque handles: a call casts the handle with Body(), converts
// vectors with V() and P(), and forwards to the engine. Setters taking floats or vectors first
// check that these are finite; on failure they report through PhysFail, return false and leave the
// body unchanged. Changes to type, transform, enabled state and mass data also need an unlocked
// world, because the engine refuses them during a step. The list functions at the end walk the
// engine's own fixture and joint lists, so the handles they return are borrowed.
void* PhysBody_UserData(const PhysBody* body) {
    return reinterpret_cast<void*>(const_cast<b2Body*>(Body(body))->GetUserData().pointer);
}

PhysBodyType PhysBody_GetType(const PhysBody* body) {
    return static_cast<PhysBodyType>(Body(body)->GetType());
}

// The cast needs PhysBodyType to number its values as b2BodyType does. A real change makes the
// engine recompute the mass from the fixtures and drop the body's contacts; turning static also
// clears the velocities.
bool PhysBody_SetType(PhysBody* body, PhysBodyType type) {
    if (!PhysCheckUnlocked(Body(body)->GetWorld())) return false;
    Body(body)->SetType(static_cast<b2BodyType>(type));
    return true;
}

PhysVec PhysBody_GetPosition(const PhysBody* body) {
    return P(Body(body)->GetPosition());
}

float PhysBody_GetAngle(const PhysBody* body) {
    return Body(body)->GetAngle();
}

// The position is that of the body's origin, not of its centre of mass. The engine moves the
// fixtures' broad-phase proxies at once, hence the lock check.
bool PhysBody_SetTransform(PhysBody* body, PhysVec position, float angle) {
    if (!PhysCheckUnlocked(Body(body)->GetWorld())) return false;
    if (!PhysValid(position) || !PhysValid(angle)) return PhysFail("position.IsValid()");
    Body(body)->SetTransform(V(position), angle);
    return true;
}

PhysVec PhysBody_GetLinearVelocity(const PhysBody* body) {
    return P(Body(body)->GetLinearVelocity());
}

bool PhysBody_SetLinearVelocity(PhysBody* body, PhysVec velocity) {
    if (!PhysValid(velocity)) return PhysFail("v.IsValid()");
    Body(body)->SetLinearVelocity(V(velocity));
    return true;
}

float PhysBody_GetAngularVelocity(const PhysBody* body) {
    return Body(body)->GetAngularVelocity();
}

bool PhysBody_SetAngularVelocity(PhysBody* body, float omega) {
    if (!PhysValid(omega)) return PhysFail("b2IsValid(w)");
    Body(body)->SetAngularVelocity(omega);
    return true;
}

float PhysBody_GetLinearDamping(const PhysBody* body) {
    return Body(body)->GetLinearDamping();
}

bool PhysBody_SetLinearDamping(PhysBody* body, float damping) {
    if (!PhysValid(damping)) return PhysFail("b2IsValid(linearDamping)");
    Body(body)->SetLinearDamping(damping);
    return true;
}

float PhysBody_GetAngularDamping(const PhysBody* body) {
    return Body(body)->GetAngularDamping();
}

bool PhysBody_SetAngularDamping(PhysBody* body, float damping) {
    if (!PhysValid(damping)) return PhysFail("b2IsValid(angularDamping)");
    Body(body)->SetAngularDamping(damping);
    return true;
}

bool PhysBody_IsBullet(const PhysBody* body) {
    return Body(body)->IsBullet();
}

void PhysBody_SetBullet(PhysBody* body, bool flag) {
    Body(body)->SetBullet(flag);
}

bool PhysBody_IsFixedRotation(const PhysBody* body) {
    return Body(body)->IsFixedRotation();
}

// A change makes the engine reset the mass data, so values given through PhysBody_SetMassData are
// lost and must be set again.
void PhysBody_SetFixedRotation(PhysBody* body, bool flag) {
    Body(body)->SetFixedRotation(flag);
}

bool PhysBody_IsEnabled(const PhysBody* body) {
    return Body(body)->IsEnabled();
}

bool PhysBody_SetEnabled(PhysBody* body, bool flag) {
    if (!PhysCheckUnlocked(Body(body)->GetWorld())) return false;
    Body(body)->SetEnabled(flag);
    return true;
}

bool PhysBody_IsAwake(const PhysBody* body) {
    return Body(body)->IsAwake();
}

// Putting a body to sleep also clears its velocities and pending forces.
void PhysBody_SetAwake(PhysBody* body, bool flag) {
    Body(body)->SetAwake(flag);
}

float PhysBody_GetMass(const PhysBody* body) {
    return Body(body)->GetMass();
}

// Measured about the body's origin, the same reference PhysBody_SetMassData takes.
float PhysBody_GetInertia(const PhysBody* body) {
    return Body(body)->GetInertia();
}

PhysVec PhysBody_GetWorldCentre(const PhysBody* body) {
    return P(Body(body)->GetWorldCenter());
}

PhysVec PhysBody_GetWorldPoint(const PhysBody* body, PhysVec local) {
    return P(Body(body)->GetWorldPoint(V(local)));
}

PhysVec PhysBody_GetWorldVector(const PhysBody* body, PhysVec local) {
    return P(Body(body)->GetWorldVector(V(local)));
}

// The point is in world coordinates; off the centre of mass, the force also adds torque. The true
// argument wakes a sleeping body, which would otherwise ignore the force.
bool PhysBody_ApplyForce(PhysBody* body, PhysVec force, PhysVec point) {
    if (!PhysValid(force) || !PhysValid(point)) return PhysFail("force.IsValid()");
    Body(body)->ApplyForce(V(force), V(point), true);
    return true;
}

// Unlike a force, an impulse changes the velocity immediately, without waiting for a step.
bool PhysBody_ApplyLinearImpulse(PhysBody* body, PhysVec impulse, PhysVec point) {
    if (!PhysValid(impulse) || !PhysValid(point)) return PhysFail("impulse.IsValid()");
    Body(body)->ApplyLinearImpulse(V(impulse), V(point), true);
    return true;
}

bool PhysBody_ApplyTorque(PhysBody* body, float torque) {
    if (!PhysValid(torque)) return PhysFail("b2IsValid(torque)");
    Body(body)->ApplyTorque(torque, true);
    return true;
}

bool PhysBody_ApplyAngularImpulse(PhysBody* body, float impulse) {
    if (!PhysValid(impulse)) return PhysFail("b2IsValid(impulse)");
    Body(body)->ApplyAngularImpulse(impulse, true);
    return true;
}

bool PhysBody_SetMassData(PhysBody* body, float mass, PhysVec centre, float inertia) {
    b2Body* b = Body(body);
    if (!PhysCheckUnlocked(b->GetWorld())) return false;
    if (!PhysValid(mass) || !PhysValid(centre) || !PhysValid(inertia))
        return PhysFail("massData->IsValid()");
    // The engine keeps the inertia about the centre of mass, which must stay positive.
    const float m = mass > 0.0f ? mass : 1.0f;
    // The given inertia is about the body's origin, so the parallel axis term is taken off to get
    // the value about the centre. With mass 2 and centre (1, 0), inertia 3 leaves 1 and passes,
    // while inertia 2 leaves 0 and is refused. A mass of zero or less counts as 1, as in the
    // engine.
    if (b->GetType() == b2_dynamicBody && inertia > 0.0f && !b->IsFixedRotation() &&
        !(inertia - m * b2Dot(V(centre), V(centre)) > 0.0f))
        return PhysFail("m_I > 0.0f");
    b2MassData data;
    data.mass = mass;
    data.center = V(centre);
    data.I = inertia;
    b->SetMassData(&data);
    return true;
}

// Recomputes mass, centre and inertia from the fixtures' shapes and densities, dropping an earlier
// override.
void PhysBody_ResetMassData(PhysBody* body) {
    Body(body)->ResetMassData();
}

PhysFixture* PhysBody_FirstFixture(PhysBody* body) {
    return Handle(Body(body)->GetFixtureList());
}

PhysFixture* PhysFixture_Next(PhysFixture* fixture) {
    return Handle(Fix(fixture)->GetNext());
}

// A joint has one edge in the list of each body it connects, so the same joint is met again from
// the other body.
PhysJointEdge* PhysBody_FirstJointEdge(PhysBody* body) {
    return reinterpret_cast<PhysJointEdge*>(Body(body)->GetJointList());
}

PhysJointEdge* PhysJointEdge_Next(PhysJointEdge* edge) {
    return reinterpret_cast<PhysJointEdge*>(reinterpret_cast<b2JointEdge*>(edge)->next);
}

PhysJoint* PhysJointEdge_Joint(PhysJointEdge* edge) {
    return Handle(reinterpret_cast<b2JointEdge*>(edge)->joint);
}
