// Fixture records: shapes, the point list with its convexity test, and the id registry.
#include "runner/motion/physics/physics_fixture.h"

#include <unordered_map>

#include "runner/core/errors/error.h"
#include "runner/core/instances/instance.h"
#include "runner/run/objects/object.h"

namespace {

// Keeps the fixture records that scripts fill in, and hands them out by id. A shape setter comes
// first and clears what the previous shape left; polygons and chains then collect points through
// AddPoint, and BuildShape copies those into the vertices. Circles, boxes and edges are complete
// as soon as they are set. The registry owns the records: they live until deleted by id or until
// the program ends, and ids count up from 1 without reuse.
struct Registry {
    std::unordered_map<int32_t, CPhysicsFixture*> records;
    int32_t lastId = 0;
    ~Registry() {
        for (auto& [id, record] : records)
            delete record;
    }
};

// Built on first use, so it does not depend on the order in which static objects are initialised.
Registry& Fixtures() {
    static Registry registry;
    return registry;
}

// Every other point lies on the inner side of every edge: convex and clockwise on screen.
bool ConvexClockwise(const std::vector<PhysVec>& p) {
    const size_t n = p.size();
    for (size_t i = 0; i < n; ++i) {
        const PhysVec a = p[i], b = p[(i + 1) % n];
        for (size_t j = 0; j < n; ++j) {
            // The edge's own ends lie on it and would only give zero.
            if (j == i || j == (i + 1) % n) continue;
            const PhysVec c = p[j];
            // With y pointing down, a = (0, 0), b = (1, 0) and c = (1, 1) give 1, which is
            // clockwise; c = (1, -1) gives -1 and fails. The small tolerance lets points in line
            // with the edge pass despite rounding.
            const float cross = (c.y - a.y) * (b.x - a.x) - (c.x - a.x) * (b.y - a.y);
            if (cross <= -0.00001f) return false;
        }
    }
    return true;
}

} // namespace

// Also the common reset for the other setters. Only the shape part of def is replaced, so friction
// and the other material values survive a change of shape.
void CPhysicsFixture::SetCircleShape(float radius) {
    def.shape = PhysShape{};
    def.shape.kind = PHYS_SHAPE_CIRCLE;
    def.shape.radius = radius;
    hasShape = true;
    hasPointList = false;
    points.clear();
    vertices.clear();
}

void CPhysicsFixture::SetBoxShape(float hw, float hh) {
    SetCircleShape(0.0f);
    def.shape.kind = PHYS_SHAPE_POLYGON;
    def.shape.radius = 0.01f;
    // Corners come from half sizes, clockwise on screen. There is no point list, so AddPoint
    // refuses a box.
    vertices = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
}

void CPhysicsFixture::SetEdgeShape(float x1, float y1, float x2, float y2) {
    SetCircleShape(0.0f);
    def.shape.kind = PHYS_SHAPE_EDGE;
    def.shape.radius = 0.01f;
    // Although the list is marked present, AddPoint turns edges away by their kind, so an edge
    // keeps exactly two points.
    hasPointList = true;
    points = {{x1, y1}, {x2, y2}};
    vertices = points;
}

void CPhysicsFixture::SetPolygonShape() {
    SetCircleShape(0.0f);
    def.shape.kind = PHYS_SHAPE_POLYGON;
    def.shape.radius = 0.01f;
    hasPointList = true;
    points.reserve(kMaxPolygonPoints);
}

void CPhysicsFixture::SetChainShape(bool closed) {
    // Borrows the polygon's reset and empty list; the kind must be changed after this call, which
    // sets it to polygon.
    SetPolygonShape();
    def.shape.kind = PHYS_SHAPE_CHAIN;
    closedChain = closed;
}

bool CPhysicsFixture::AddPoint(float x, float y) {
    if (!hasShape) {
        Error_Report("physics_fixture_add_point called without shape having been set");
        return false;
    }
    if (!hasPointList) return false;
    // Chains have no limit on points and need not be convex.
    if (def.shape.kind == PHYS_SHAPE_CHAIN) {
        points.push_back(PhysVec{x, y});
        return true;
    }
    if (def.shape.kind != PHYS_SHAPE_POLYGON) return false;
    if (static_cast<int32_t>(points.size()) >= kMaxPolygonPoints) return false;
    points.push_back(PhysVec{x, y});
    // Two points form no corner, so the test starts with the third and repeats for each later one.
    if (points.size() >= 3 && !ConvexClockwise(points)) {
        Error_Report("ERROR: The polygon shape for fixture %d is concave or ordered anti-clockwise",
                     id);
        return false;
    }
    return true;
}

// The instance only supplies the object name for the error, but must not be null when a polygon
// may be short of points. The list is copied, not moved, so it can be extended and built again.
bool CPhysicsFixture::BuildShape(const CInstance* instance) {
    if (!hasPointList || def.shape.kind == PHYS_SHAPE_EDGE) return true;
    if (def.shape.kind == PHYS_SHAPE_POLYGON && points.size() < 3) {
        Error_Report("Too few vertices in polygon shape fixture for %s",
                     Object_GetName(instance->object_index));
        return false;
    }
    vertices = points;
    def.shape.loop = closedChain;
    return true;
}

CPhysicsFixture* PhysicsFixture_Create() {
    Registry& r = Fixtures();
    auto* record = new CPhysicsFixture();
    record->id = ++r.lastId;
    r.records[record->id] = record;
    return record;
}

// The registry keeps ownership; the pointer is good until PhysicsFixture_Delete is called for that
// id.
CPhysicsFixture* PhysicsFixture_Find(int32_t id) {
    Registry& r = Fixtures();
    auto it = r.records.find(id);
    return it == r.records.end() ? nullptr : it->second;
}

bool PhysicsFixture_Delete(int32_t id) {
    Registry& r = Fixtures();
    auto it = r.records.find(id);
    if (it == r.records.end()) return false;
    delete it->second;
    r.records.erase(it);
    return true;
}
