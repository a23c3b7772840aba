// CPhysicsFixture: a fixture definition (shape and material) that scripts and instance
// creation fill before binding it to an instance's body; definitions are kept by id.
#pragma once

#include <cstdint>
#include <vector>

struct PhysicsPoint {
    float x;
    float y;
};

enum PhysicsShapeKind : int32_t {
    PHYSICS_SHAPE_NONE = 0,
    PHYSICS_SHAPE_CIRCLE = 1,
    PHYSICS_SHAPE_POLYGON = 2,
};

// The shape definition of a fixture.
struct PhysicsShapeDef {
    bool sensor = false;
    int16_t collisionGroup = 0;
    float density = 0.0f;
    float restitution = 0.0f;
    float friction = 0.0f;
    PhysicsShapeKind kind = PHYSICS_SHAPE_NONE;
    float radius = 0.0f;
    std::vector<PhysicsPoint> points;
};

class CPhysicsFixture {
  public:
    int32_t id = -1;
    float linearDamping = 0.0f;
    float angularDamping = 0.0f;
    uint8_t awake = 1;
    bool kinematic = false;
    PhysicsShapeDef shape;

    // The shape becomes a circle of that radius.
    void SetCircle(float radius);
    // Starts an empty point list.
    void BeginPolygon();
    void AddPoint(float px, float py);
};

// A new definition with an id of its own.
CPhysicsFixture* CPhysicsFixture_Create();
// The definition of that id, or null.
CPhysicsFixture* CPhysicsFixture_Find(int32_t id);
// Deletes the definition of that id.
void CPhysicsFixture_Delete(int32_t id);
