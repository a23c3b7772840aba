// Shared by the engine layer's files: casts between the layer's handles and the engine's types,
// the assertion hook and the checks made before calling the engine.
#pragma once

#include <box2d/box2d.h>

#include "platform/physics/physics_engine.h"

// A world with the pieces the layer installs on it.
struct PhysWorldImpl;

inline b2Body* Body(PhysBody* b) {
    return reinterpret_cast<b2Body*>(b);
}
inline const b2Body* Body(const PhysBody* b) {
    return reinterpret_cast<const b2Body*>(b);
}
inline PhysBody* Handle(b2Body* b) {
    return reinterpret_cast<PhysBody*>(b);
}
inline b2Fixture* Fix(PhysFixture* f) {
    return reinterpret_cast<b2Fixture*>(f);
}
inline const b2Fixture* Fix(const PhysFixture* f) {
    return reinterpret_cast<const b2Fixture*>(f);
}
inline PhysFixture* Handle(b2Fixture* f) {
    return reinterpret_cast<PhysFixture*>(f);
}
inline b2Joint* Joint(PhysJoint* j) {
    return reinterpret_cast<b2Joint*>(j);
}
inline const b2Joint* Joint(const PhysJoint* j) {
    return reinterpret_cast<const b2Joint*>(j);
}
inline PhysJoint* Handle(b2Joint* j) {
    return reinterpret_cast<PhysJoint*>(j);
}
inline b2Vec2 V(PhysVec v) {
    return b2Vec2(v.x, v.y);
}
inline PhysVec P(const b2Vec2& v) {
    return PhysVec{v.x, v.y};
}

b2World* PhysWorld_Engine(PhysWorld* world);

// Reports the failed condition through the hook and returns false.
bool PhysFail(const char* text);
// Reports a locked world (the engine refuses structural changes during a step).
bool PhysCheckUnlocked(const b2World* world);
inline bool PhysValid(float v) {
    return b2IsValid(v);
}
inline bool PhysValid(PhysVec v) {
    return b2IsValid(v.x) && b2IsValid(v.y);
}

// Packs the 32-bit filter words into the fixture's user data.
void PhysFilter_Store(b2Fixture* fixture, uint32_t category, uint32_t mask);

// Frees what the layer keeps beside a joint the engine is about to destroy.
void PhysJoint_FreeExtra(b2Joint* joint);

// The engine's shape of a description; the holder keeps it.
struct PhysShapeHolder {
    b2CircleShape circle;
    b2EdgeShape edge;
    b2PolygonShape polygon;
    b2ChainShape chain;
    const b2Shape* shape = nullptr;
};
// False (and reported) when the engine would refuse the shape.
bool PhysShape_Make(const PhysShape& shape, PhysShapeHolder* out);

// The particles of a world, stepped after its bodies.
struct PhysParticleSystem;
PhysParticleSystem* PhysParticles_New();
void PhysParticles_Free(PhysParticleSystem* system);
void PhysParticles_Step(PhysParticleSystem* system, b2World& world, float dt);
PhysParticleSystem* PhysWorld_Particles(const PhysWorld* world);
