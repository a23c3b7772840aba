// Fixture definitions: shapes and the id table.
#include "runner/motion/physics_fixture.h"

#include <cstddef>

namespace {

// Built on first use, so a call during static initialisation still finds a constructed table.
std::vector<CPhysicsFixture*>& FixtureTable() {
    static std::vector<CPhysicsFixture*> table;
    return table;
}

} // namespace

// Drops any polygon points left from an earlier shape.
void CPhysicsFixture::SetCircle(float radius) {
    shape.kind = PHYSICS_SHAPE_CIRCLE;
    shape.radius = radius;
    shape.points.clear();
}

void CPhysicsFixture::BeginPolygon() {
    shape.kind = PHYSICS_SHAPE_POLYGON;
    shape.points.clear();
}

void CPhysicsFixture::AddPoint(float px, float py) {
    shape.points.push_back(PhysicsPoint{px, py});
}

CPhysicsFixture* CPhysicsFixture_Create() {
    auto& table = FixtureTable();
    auto* fixture = new CPhysicsFixture();
    // The id is the table index. The table never shrinks, so a deleted id is not given out again.
    fixture->id = static_cast<int32_t>(table.size());
    table.push_back(fixture);
    return fixture;
}

CPhysicsFixture* CPhysicsFixture_Find(int32_t id) {
    auto& table = FixtureTable();
    if (id < 0 || static_cast<std::size_t>(id) >= table.size()) return nullptr;
    return table[static_cast<std::size_t>(id)];
}

void CPhysicsFixture_Delete(int32_t id) {
    CPhysicsFixture* fixture = CPhysicsFixture_Find(id);
    if (!fixture) return;
    // The slot is emptied, not erased, so later ids keep their places. A second delete of the same
    // id finds null and returns.
    FixtureTable()[static_cast<std::size_t>(id)] = nullptr;
    delete fixture;
}
