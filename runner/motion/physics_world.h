// CPhysicsWorld: a room's physics world with the bodies bound to its instances;
// CPhysicsObject: an instance's body record.
#pragma once

#include <cstdint>
#include <vector>

#include "runner/motion/physics_fixture.h"

class CInstance;
class CPhysicsWorld;

class CPhysicsObject {
  public:
    CPhysicsWorld* world = nullptr; // null once the body is destroyed
    CInstance* instance = nullptr;
    int32_t bodyType = 2;   // 1 kinematic, 2 dynamic
    float positionX = 0.0f; // metres
    float positionY = 0.0f;
    float linearDamping = 0.0f;
    float angularDamping = 0.0f;
    bool awake = true;
    // The shapes bound to the body, with their offsets in metres.
    struct Fixture {
        PhysicsShapeDef shape;
        float offsetX;
        float offsetY;
    };
    std::vector<Fixture> fixtures;
};

class CPhysicsWorld {
  public:
    float pixelToMetreScale;
    int32_t updateSpeed;
    float gravityX = 0.0f;
    float gravityY = 0.0f;
    std::vector<CPhysicsObject*> bodies;

    CPhysicsWorld(float scale, int32_t speed);
    // Bodies outlive the world as records of their instances; they are detached.
    ~CPhysicsWorld();
    CPhysicsWorld(const CPhysicsWorld&) = delete;
    CPhysicsWorld& operator=(const CPhysicsWorld&) = delete;

    void SetGravity(float gx, float gy);
    // Creates the instance's body (when it has none in this world) and a fixture from the
    // definition at the instance's position plus the offset; reports a definition without shape.
    void BindFixture(CPhysicsFixture* fixture, CInstance* instance, float xOffset, float yOffset,
                     int32_t flag);
    // Destroys the body in this world; the record stays with its instance.
    void DestroyBody(CPhysicsObject* body);
    // One step of the world at the game speed (frames per second); replaces the motion step of
    // instances in a room with a world.
    void Update(int32_t gameSpeed, bool anyPath);
};

// Destroys the bodies, fixtures and joints of an instance's body record in its world; the
// caller deletes the record.
void Physics_DestroyInstanceObjects(CPhysicsObject* body);
