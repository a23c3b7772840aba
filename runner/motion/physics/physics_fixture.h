// CPhysicsFixture: a reusable fixture record (shape, material, body settings) that scripts
// fill and bind to instances; records are kept by id until deleted.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/physics/physics_engine.h"

class CInstance;

class CPhysicsFixture {
  public:
    static constexpr int32_t kMaxPolygonPoints = 8;

    float linearDamping = 0.0f;
    float angularDamping = 0.0f;
    bool awake = true;
    bool kinematic = false;
    bool closedChain = false;
    int32_t id = 0;
    bool hasShape = false;
    bool hasPointList = false;
    std::vector<PhysVec> points;   // metres: the point list of edges, polygons and chains
    PhysFixtureDef def;            // the shape's kind, radius and centre, and the material
    std::vector<PhysVec> vertices; // the shape's vertices (boxes, edges; built from the list)

    void SetCircleShape(float radius);
    void SetBoxShape(float halfWidth, float halfHeight);
    void SetEdgeShape(float x1, float y1, float x2, float y2);
    void SetPolygonShape();
    void SetChainShape(bool closed);
    // Appends a point (metres) to a polygon or chain; false (and reported) when refused.
    bool AddPoint(float x, float y);
    // Completes a polygon or chain from the point list; false (and reported) when too few.
    bool BuildShape(const CInstance* instance);
    void SetFriction(float friction) { def.friction = friction < 0.0f ? 0.0f : friction; }
};

CPhysicsFixture* PhysicsFixture_Create();
CPhysicsFixture* PhysicsFixture_Find(int32_t id);
bool PhysicsFixture_Delete(int32_t id);
