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
    float previousX = 0.0f; // the position before the last step, metres
    float previousY = 0.0f;
    float angle = 0.0f;           // radians
    float linearVelocityX = 0.0f; // metres per step unit
    float linearVelocityY = 0.0f;
    float angularVelocity = 0.0f; // radians
    float linearDamping = 0.0f;
    float angularDamping = 0.0f;
    float mass = 0.0f;
    float inertia = 0.0f; // about the centre of mass
    float localCentreX = 0.0f;
    float localCentreY = 0.0f;
    bool awake = true;
    bool bullet = false;
    bool fixedRotation = false;
    bool active = true;
    // The shapes bound to the body, with their offsets in metres.
    struct Fixture {
        PhysicsShapeDef shape;
        float offsetX;
        float offsetY;
    };
    std::vector<Fixture> fixtures;

    // Degrees per step; a non-zero velocity wakes the body.
    void SetAngularVelocity(float degrees);
    // A non-zero velocity wakes the body.
    void SetLinearVelocity(float vx, float vy);
    // Metres; the angle is kept and the body woken.
    void SetPosition(float px, float py);
    // Degrees; the position is kept and the body woken.
    void SetRotation(float degrees);
    // The centre of mass in world coordinates (metres).
    void GetWorldCentre(float* cx, float* cy) const;
};

// A contact point of the last step, in metres, with its normal.
struct PhysicsContact {
    CInstance* instance;
    float x;
    float y;
    float normalX;
    float normalY;
};

class CPhysicsWorld {
  public:
    float pixelToMetreScale;
    int32_t updateSpeed;
    float gravityX = 0.0f;
    float gravityY = 0.0f;
    std::vector<CPhysicsObject*> bodies;
    std::vector<PhysicsContact> contacts; // of the last step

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

    // The number of contact points recorded for the instance in the last step.
    int32_t GetContactCount(const CInstance* instance) const;
    // The instance's i-th contact point in pixels; false when there is none.
    bool GetContactPoint(const CInstance* instance, int32_t i, float* px, float* py) const;
    // The normal of the instance's i-th contact; false when there is none.
    bool GetContactNormal(const CInstance* instance, int32_t i, float* nx, float* ny) const;

  private:
    const PhysicsContact* FindContact(const CInstance* instance, int32_t i) const;
};

// Destroys the bodies, fixtures and joints of an instance's body record in its world; the
// caller deletes the record.
void Physics_DestroyInstanceObjects(CPhysicsObject* body);
