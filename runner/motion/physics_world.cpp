// The physics world's bodies: binding fixtures to instances and destroying bodies.
#include "runner/motion/physics_world.h"

#include <algorithm>

#include "runner/code/errors/error.h"
#include "runner/core/instances/instance.h"
#include "runner/run/objects/object.h"

CPhysicsWorld::CPhysicsWorld(float scale, int32_t speed)
    : pixelToMetreScale(scale), updateSpeed(speed) {}

// Only detaches the records, which belong to their instances; a null world makes later destroy
// calls do nothing.
CPhysicsWorld::~CPhysicsWorld() {
    for (CPhysicsObject* body : bodies)
        body->world = nullptr;
}

void CPhysicsWorld::SetGravity(float gx, float gy) {
    gravityX = gx;
    gravityY = gy;
}

void CPhysicsWorld::BindFixture(CPhysicsFixture* fixture, CInstance* instance, float xOffset,
                                float yOffset, int32_t) {
    // Checked before anything is created, so a refused definition leaves the instance as it was.
    if (fixture->shape.kind == PHYSICS_SHAPE_NONE ||
        (fixture->shape.kind == PHYSICS_SHAPE_POLYGON && fixture->shape.points.empty())) {
        Error_Report("No fixture shape data present for %s\n",
                     Object_GetName(instance->object_index));
        return;
    }
    CPhysicsObject* body = instance->physicsObject;
    // A body already in this world is kept and just gains a fixture. A record that is detached or
    // belongs to another world is released and replaced.
    if (!body || body->world != this) {
        if (body) instance->ReleasePhysicsBody();
        body = new CPhysicsObject();
        body->world = this;
        body->instance = instance;
        // Type, position, damping and the awake flag come from the fixture that creates the body;
        // later fixtures do not change them.
        body->bodyType = fixture->kinematic ? 1 : 2;
        body->positionX = (instance->x + xOffset) * pixelToMetreScale;
        body->positionY = (instance->y + yOffset) * pixelToMetreScale;
        body->linearDamping = fixture->linearDamping;
        body->angularDamping = fixture->angularDamping;
        body->awake = fixture->awake != 0;
        bodies.push_back(body);
        instance->physicsObject = body;
    }
    // The shape is copied, so later changes to the definition, or its deletion, do not reach the
    // body.
    body->fixtures.push_back(CPhysicsObject::Fixture{fixture->shape, xOffset * pixelToMetreScale,
                                                     yOffset * pixelToMetreScale});
}

void CPhysicsWorld::DestroyBody(CPhysicsObject* body) {
    if (!body || body->world != this) return;
    bodies.erase(std::remove(bodies.begin(), bodies.end(), body), bodies.end());
    // Contacts point at the instance, so its entries go with the body.
    std::erase_if(contacts, [body](const PhysicsContact& c) { return c.instance == body->instance; });
    // The null world marks the record as destroyed; the record itself is not deleted here.
    body->world = nullptr;
    body->fixtures.clear();
}

void Physics_DestroyInstanceObjects(CPhysicsObject* body) {
    if (body && body->world) body->world->DestroyBody(body);
}

// Bodies carry no velocities or forces yet, so a step leaves every body where it is.
void CPhysicsWorld::Update(int32_t, bool) {}
