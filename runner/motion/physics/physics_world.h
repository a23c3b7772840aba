// CPhysicsWorld: a room's physics world: the engine world, pixels to metres, the fixed
// sub-steps of each frame, the bodies bound to instances, the collision categories, the
// contacts that become collision events and the debug drawing. CPhysicsObject: an instance's
// body.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/physics/particle_system.h"
#include "platform/physics/physics_engine.h"

class CInstance;
class CPhysicsFixture;
class CPhysicsWorld;

class CPhysicsObject {
  public:
    PhysBody* body = nullptr; // owned by the world's engine world
    CPhysicsWorld* world = nullptr;
    float offsetX = 0.0f; // pixels, in the body's frame: where the instance's origin lies
    float offsetY = 0.0f;
    float previousX = 0.0f; // metres, before the latest step
    float previousY = 0.0f;
    int32_t categorySlot = -1;
    int32_t nextFixtureId = 0;
    std::unordered_map<int32_t, PhysFixture*> fixtures;

    CPhysicsObject() = default;
    ~CPhysicsObject();
    CPhysicsObject(const CPhysicsObject&) = delete;
    CPhysicsObject& operator=(const CPhysicsObject&) = delete;

    // Metres; the angle is kept and the body woken.
    void SetPosition(float x, float y);
    // Degrees; the position is kept and the body woken.
    void SetAngle(float degrees);
    // Metres per second; a static body given a velocity becomes kinematic.
    void SetLinearVelocity(float vx, float vy);
    // Degrees per second.
    void SetAngularVelocity(float degrees);
    void ApplyForce(float fx, float fy, float px, float py);
    void ApplyImpulse(float ix, float iy, float px, float py);
    void ApplyLocalForce(float fx, float fy, float px, float py);
    void ApplyLocalImpulse(float ix, float iy, float px, float py);
    void ApplyTorque(float torque);
    void ApplyAngularImpulse(float impulse);
    // Mass, local centre (metres) and inertia.
    void SetMassProperties(float mass, float cx, float cy, float inertia);
    // Maps the next id to the fixture; returns the id.
    int32_t AddFixture(PhysFixture* fixture);
    bool RemoveFixture(int32_t id);
    PhysFixture* FindFixture(int32_t id) const;
    // The nearest hit of the ray (pixels) over the body's fixtures.
    bool RayCast(double x1, double y1, double x2, double y2, float maxFraction, float* fraction,
                 float* nx, float* ny) const;
    // Draws the body's fixtures and joints in the current colour, coordinates times inverse.
    void DrawDebug(float inverseScale) const;
};

// One fixture pair's contact as recorded during a frame's steps, with up to 8 recordings.
struct PhysicsContactRecord {
    static constexpr int32_t kMaxManifolds = 8;
    int32_t manifoldCount;
    PhysFixture* fixtureA; // null once the fixture was removed
    PhysFixture* fixtureB;
    PhysContact manifolds[kMaxManifolds];
};

// The contacts of a frame: the latest pushed is popped first.
class PhysicsContactStack {
  public:
    std::vector<PhysicsContactRecord> records;
    int32_t count = 0;

    PhysicsContactStack() { records.reserve(10); }
    void Push(const PhysContact& contact);
    PhysicsContactRecord* Pop();
    void ForgetFixture(const PhysFixture* fixture);
};

// A collision category slot: the owning object, its category bit and the categories it meets.
struct PhysicsCategory {
    int32_t objectIndex = -1;
    uint32_t categoryBits = 0;
    uint32_t maskBits = 0;
};

class CPhysicsWorld : private IPhysContactSink {
  public:
    static constexpr int32_t kCategoryCount = 32;

    PhysicsContactStack contacts;
    PhysicsContactRecord* currentContact = nullptr; // while its collision events run
    PhysWorld* world = nullptr;
    int32_t updateSpeed;
    int32_t iterations = 10;
    float pixelToMetreScale;
    bool paused = false;
    PhysicsCategory categories[kCategoryCount];
    // The particle group definition the group built-ins fill, with its shape's points.
    PhysParticleGroupDef pendingGroup;
    std::vector<PhysVec> pendingPoints;
    bool pendingShapeSet = false;
    // The numbers of the particle groups by slot; 0 for a free slot.
    std::vector<uint64_t> particleGroups;

    CPhysicsWorld(float scale, int32_t speed, float gravityX = 0.0f, float gravityY = 10.0f);
    ~CPhysicsWorld();
    CPhysicsWorld(const CPhysicsWorld&) = delete;
    CPhysicsWorld& operator=(const CPhysicsWorld&) = delete;

    // Metres per second squared; a non-zero gravity wakes every dynamic body.
    void SetGravity(float gx, float gy);
    void GetGravity(float* gx, float* gy) const;
    // Binds a fixture record to the instance, making its body the first time; the fixture's
    // id on the body, or -1.
    int32_t BindFixture(CPhysicsFixture* record, CInstance* instance, float xOffset, float yOffset,
                        bool offsetFromObject);
    void DestroyBody(CPhysicsObject* object);
    // The category slot of an object (shared with the ancestor its collision events come
    // from), or -1.
    int32_t AssignCollisionCategory(int32_t objectIndex);
    // The frame's step: paths, sub-steps, write-back and collision events.
    void Update(int32_t fps, bool anyOnPath);

    // The group in a slot; null for a slot out of range, free, or whose group has gone.
    PhysParticleGroup* ParticleGroup(int32_t slot);
    // Stores the group in the lowest free slot, growing the table; the slot.
    int32_t AddParticleGroup(PhysParticleGroup* group);

    // Makes the joint and its record; the record's id, or -1.
    int32_t CreateJoint(const PhysJointDef& def);
    // Removes the record and its joint (gears that use the joint go first).
    bool DestroyJoint(int32_t id);

    // The current contact's points and normals for one of its two instances.
    int32_t GetContactPointCount(const CInstance* instance) const;
    bool GetContactPoint(const CInstance* instance, int32_t i, float* x, float* y) const;
    bool GetContactNormal(const CInstance* instance, int32_t i, float* nx, float* ny) const;
    // Draws the world's debug view; script flags 1 shapes, 2 joints, 4 centres, 8 boxes,
    // 64 pairs.
    void DrawDebug(uint32_t scriptFlags);
    // Whether the self's fixtures placed at (x, y, angle) overlap the other's.
    bool TestOverlap(CInstance* self, CInstance* other, float x, float y, float angle) const;

  private:
    void BeginContact(const PhysContact& contact) override;
    void PostSolve(const PhysContact& contact) override;
    void DestroyMarkedAndRecordPrevious();
    void WriteBack();
    void DispatchCollisions();
    const PhysicsContactRecord* ContactFor(const CInstance* instance) const;
    const PhysContact* FindContactPoint(const CInstance* instance, int32_t i, int32_t* point) const;
    void RefreshFilters();
};

// Removes the joints of the body, then the body; empties the fixture map.
void Physics_DestroyInstanceObjects(CPhysicsObject* object);
// Reports refused engine calls as script errors (debug runs).
void Physics_ReportAssertion(const char* text);
