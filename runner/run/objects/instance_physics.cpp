// The physics body of an instance, made from its object's physics properties, and remade when
// the room's world is replaced.
#include <cmath>

#include "runner/core/errors/error.h"
#include "runner/core/instances/instance.h"
#include "runner/core/system/console.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/motion/physics/physics_fixture.h"
#include "runner/motion/physics/physics_world.h"
#include "runner/run/objects/object.h"
#include "runner/run/rooms/room.h"

namespace {

// Builds an instance's physics body from its object's shape data, the image scales and the world's
// pixel-to-metre factor. Creation fills a temporary fixture, binds it to the world and deletes it
// on leaving the function. A missing object, sprite, room or world ends it silently, while
// unusable shape data gives a message. Destruction removes the body and then calls creation again
// if the object still uses physics, which is how a body moves to a replaced world.
enum ObjectPhysicsShape : int32_t {
    OBJECT_SHAPE_CIRCLE = 0,
    OBJECT_SHAPE_BOX = 1,
    OBJECT_SHAPE_POLYGON = 2,
};

} // namespace

void CInstance::CreatePhysicsBody(CRoom* room) {
    if (!object || !object->usesPhysics || !Sprite_Exists(sprite_index) || !room ||
        !room->physicsWorld)
        return;
    CPhysicsWorld* world = room->physicsWorld;
    float w = world->pixelToMetreScale;
    const CObject& o = *object;
    if (o.physicsVertexCount <= 0) {
        RunnerConsole->Output("Physics data with no vertices found, ignoring\n");
        return;
    }
    const char* name = Object_GetName(object_index);
    float xOffset = 0.0f;
    float yOffset = 0.0f;
    // These checks come before the fixture is made, so their early returns have nothing to free. A
    // circle cannot be stretched into an ellipse, so scales of 1 and 1.5 are refused.
    if (o.physicsShape == OBJECT_SHAPE_CIRCLE) {
        if (o.physicsVertexCount < 2) {
            Error_Report("Corrupt shape data for %s\n", name);
            return;
        }
        if (std::fabs(image_xscale - image_yscale) >= 0.0001f) {
            Error_Report("Image scale for physics object using circle collision should not vary "
                         "across axes: %s\n",
                         name);
            return;
        }
    }
    CPhysicsFixture* fixture = PhysicsFixture_Create();
    if (o.physicsShape == OBJECT_SHAPE_CIRCLE) {
        // Vertex 0 is the circle's centre and the x of vertex 1 its radius. A radius of 16 at
        // image scale 2 and world factor 0.1 becomes 3.2.
        fixture->SetCircleShape(w * o.physicsVertices[1].x * image_xscale);
        // The offsets are negated and scaled by the image only; the world factor is not applied to
        // them here.
        xOffset = -o.physicsVertices[0].x * image_xscale;
        yOffset = -o.physicsVertices[0].y * image_xscale;
    } else if (o.physicsShape == OBJECT_SHAPE_BOX || o.physicsShape == OBJECT_SHAPE_POLYGON) {
        // Mirrored by one negative scale, the points go in reverse to keep their winding.
        bool reverse = image_xscale * image_yscale < 0.0f;
        fixture->SetPolygonShape();
        for (int32_t i = 0; i < o.physicsVertexCount; ++i) {
            // With 4 points and scales of -1 and 1, the first point added is vertex 3. Two
            // negative scales amount to a half turn, so the order stays.
            const PhysicsVertex& v = o.physicsVertices[reverse ? o.physicsVertexCount - 1 - i : i];
            fixture->AddPoint(w * v.x * image_xscale, w * v.y * image_yscale);
        }
    }
    fixture->linearDamping = o.physicsLinearDamping;
    fixture->angularDamping = o.physicsAngularDamping;
    fixture->def.sensor = o.physicsSensor;
    fixture->def.filter.group = static_cast<int16_t>(o.physicsGroup);
    fixture->def.density = o.physicsDensity;
    fixture->def.restitution = o.physicsRestitution;
    fixture->SetFriction(o.physicsFriction);
    fixture->awake = o.physicsAwake;
    // Only a true value is written; otherwise the fixture keeps what it was created with.
    if (o.physicsKinematic) fixture->kinematic = true;
    // The fixture is freed also when binding raises a script error.
    struct FixtureRelease {
        int32_t id;
        ~FixtureRelease() { PhysicsFixture_Delete(id); }
    } release{fixture->id};
    // The fixture has to stay alive through this call, so its release is tied to the end of the
    // function.
    world->BindFixture(fixture, this, xOffset, yOffset, true);
}

void CInstance::DestroyPhysicsBody(CPhysicsWorld* world) {
    if (physicsObject) {
        // With a world the body is removed through it; without one the physics objects are freed
        // directly. The wrapper is deleted either way.
        if (world)
            world->DestroyBody(physicsObject);
        else
            Physics_DestroyInstanceObjects(physicsObject);
        delete physicsObject;
        // Cleared before the rebuild below, so nothing there can meet the deleted body.
        physicsObject = nullptr;
    }
    // The new body goes into the current room's world, not the one passed in. If that room has no
    // world, the instance is left without a body.
    if (object && object->usesPhysics) CreatePhysicsBody(Run_CurrentRoom);
}
