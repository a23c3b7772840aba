// Physics bodies of instances: shapes from the object's vertices and scales, and the refusals.
#include "instance_test_util.h"
#include "runner/core/errors/error.h"
#include "runner/core/objects/object_container.h"
#include "runner/motion/physics/physics_world.h"

#include "tests/support/error_capture.h"
#include "tests/support/script_error.h"
#include <algorithm>

namespace {

// Instances of object 1 get their bodies in the world of this room. A test first calls
// PhysicsObject to define the object, then Body to make a scaled instance of it.
class InstancePhysicsTest : public InstanceFixture {
  protected:
    CRoom room;
    int32_t sprite = -1;

    void SetUp() override {
        InstanceFixture::SetUp();
        // The first argument is the world's units per pixel: the expected sizes and positions
        // below are pixels times 0.1.
        room.physicsWorld = new CPhysicsWorld(0.1f, 30);
        sprite = AddSprite(16, 16);
    }
    void TearDown() override {
        // Bodies live in the room's world, so they are released while that world and the instances
        // still exist.
        for (CInstance* i : instances)
            i->ReleasePhysicsBody();
        InstanceFixture::TearDown();
    }
    CObject* PhysicsObject(int32_t shape, std::initializer_list<PhysicsVertex> vertices) {
        CObject* o = AddObject(1, OBJECT_NEW_FLAGS, sprite);
        o->usesPhysics = true;
        o->physicsShape = shape;
        o->physicsDensity = 0.5f;
        o->physicsFriction = 0.2f;
        o->physicsGroup = -3;
        // Set along with a density above 0 to show that the density decides: the circle test still
        // expects a dynamic body.
        o->physicsKinematic = true;
        std::vector<PhysicsVertex> v(vertices);
        o->SetPhysicsVertices(v.data(), static_cast<int32_t>(v.size()));
        return o;
    }
    // Counts by walking the world's own list, so a body that lost its instance would still show
    // up.
    int32_t CountBodies() {
        int32_t n = 0;
        for (PhysBody* b = PhysWorld_FirstBody(room.physicsWorld->world); b; b = PhysBody_Next(b))
            ++n;
        return n;
    }
    CInstance* Body(float xscale, float yscale) {
        CInstance* i = Make(100, 50, 1);
        // The scales must be in place before CreatePhysicsBody, which works them into the shape.
        i->SetImageXScale(xscale);
        i->SetImageYScale(yscale);
        i->CreatePhysicsBody(&room);
        return i;
    }
};

// For a circle the first vertex is the centre within the sprite and the x of the second is the
// radius. At scale 2 the centre (8, 4) moves to (16, 8) from the instance, and the radius becomes
// 6 * 2 * 0.1 = 1.2.
TEST_F(InstancePhysicsTest, CircleTakesRadiusAndOffsetFromTheVertices) {
    PhysicsObject(0, {{8, 4}, {6, 0}});
    CInstance* i = Body(2, 2);
    ASSERT_NE(i->physicsObject, nullptr);
    const CPhysicsObject& body = *i->physicsObject;
    ASSERT_EQ(body.fixtures.size(), 1u);
    PhysFixture* f = body.FindFixture(0);
    EXPECT_EQ(PhysFixture_ShapeKind(f), PHYS_SHAPE_CIRCLE);
    EXPECT_FLOAT_EQ(PhysFixture_Radius(f), 0.1f * 6 * 2);
    EXPECT_FLOAT_EQ(PhysBody_GetPosition(body.body).x, (100 + 16) * 0.1f); // the circle's centre
    EXPECT_FLOAT_EQ(PhysBody_GetPosition(body.body).y, (50 + 8) * 0.1f);
    // The offset leads from the body back to the instance, in pixels: 116 - 16 = 100.
    EXPECT_FLOAT_EQ(body.offsetX, -16);
    EXPECT_EQ(PhysBody_GetType(body.body), PHYS_BODY_DYNAMIC); // density above 0
    EXPECT_EQ(PhysFixture_GetFilter(f).group, -3);
    EXPECT_FLOAT_EQ(PhysFixture_GetDensity(f), 0.5f);
    EXPECT_EQ(CountBodies(), 1);
}

// Scales of 2 and 3 would make an ellipse, which a circle shape can't hold.
TEST_F(InstancePhysicsTest, CircleRefusesUnequalScales) {
    PhysicsObject(0, {{8, 4}, {6, 0}});
    CInstance* i = nullptr;
    EXPECT_EQ(ScriptError_Of([&] { i = Body(2, 3); }),
              "Image scale for physics object using circle collision should not vary across axes: "
              "obj1\n");
    // The error may leave Body before it returns, in which case i is still null; otherwise the
    // instance must have no body.
    EXPECT_TRUE(i == nullptr || i->physicsObject == nullptr);
}

// The radius sits in the second vertex, so one vertex isn't enough.
TEST_F(InstancePhysicsTest, CircleNeedsTwoVertices) {
    PhysicsObject(0, {{8, 4}});
    CInstance* i = nullptr;
    EXPECT_EQ(ScriptError_Of([&] { i = Body(1, 1); }), "Corrupt shape data for obj1\n");
    EXPECT_TRUE(i == nullptr || i->physicsObject == nullptr);
}

// An empty vertex list is no script error: the instance simply gets no body, and a line goes to
// the console.
TEST_F(InstancePhysicsTest, NoVerticesOnlyWarns) {
    PhysicsObject(1, {});
    EXPECT_EQ(Body(1, 1)->physicsObject, nullptr);
    EXPECT_EQ(console.text, "Physics data with no vertices found, ignoring\n");
    EXPECT_EQ(ErrorCapture_Last(), "");
}

// Mirroring turns the order of the corners round: the cross product of the two edges from the
// first corner is 10 * 20 = 200 unmirrored and -200 with x negated. The vertices have to be
// reordered for a negative scale.
TEST_F(InstancePhysicsTest, PolygonKeepsItsWindingWhenMirrored) {
    PhysicsObject(2, {{0, 0}, {10, 0}, {0, 20}});
    for (float xscale : {1.0f, -1.0f}) {
        SCOPED_TRACE(xscale);
        CInstance* i = Body(xscale, 2);
        // A winding that flipped would fail the clockwise test and make no body.
        ASSERT_NE(i->physicsObject, nullptr);
        PhysVec points[kPhysMaxPolygonVertices];
        ASSERT_EQ(PhysFixture_PolygonVertices(i->physicsObject->FindFixture(0), points), 3);
        float minX = 1e9f, maxX = -1e9f, maxY = -1e9f;
        for (int32_t k = 0; k < 3; ++k) {
            minX = std::min(minX, points[k].x);
            maxX = std::max(maxX, points[k].x);
            maxY = std::max(maxY, points[k].y);
        }
        // Extents are compared instead of single vertices, since the order may differ. The far
        // corner lies at x = 1 or, mirrored, at x = -1, and yscale 2 puts the lowest point at 0.1
        // * 20 * 2 = 4.
        EXPECT_FLOAT_EQ(xscale < 0 ? minX : maxX, 0.1f * 10 * xscale);
        EXPECT_FLOAT_EQ(maxY, 0.1f * 20 * 2);
    }
}

TEST_F(InstancePhysicsTest, UnknownShapeIsReportedByTheWorld) {
    // One vertex is given so that the empty-list warning doesn't come first.
    PhysicsObject(7, {{1, 1}});
    CInstance* i = nullptr;
    EXPECT_EQ(ScriptError_Of([&] { i = Body(1, 1); }), "No fixture shape data present for obj1\n");
    EXPECT_TRUE(i == nullptr || i->physicsObject == nullptr);
}

// Each call lacks just one condition: first the room has no physics world, then the world exists
// but the object doesn't use physics.
TEST_F(InstancePhysicsTest, NothingWithoutPhysicsOrWorld) {
    CObject* o = PhysicsObject(1, {{0, 0}, {4, 0}, {4, 4}});
    CRoom bare;
    CInstance* i = Make(0, 0, 1);
    i->CreatePhysicsBody(&bare);
    EXPECT_EQ(i->physicsObject, nullptr);
    o->usesPhysics = false;
    i->CreatePhysicsBody(&room);
    EXPECT_EQ(i->physicsObject, nullptr);
}

TEST_F(InstancePhysicsTest, ChangingObjectReplacesTheBody) {
    PhysicsObject(1, {{0, 0}, {4, 0}, {4, 4}});
    CObject* plain = AddObject(2, OBJECT_NEW_FLAGS, sprite);
    // ChangeObject takes no room, so the new body goes into the world of the current one.
    Run_SetCurrentRoom(&room);
    CInstance* i = Body(1, 1);
    ASSERT_NE(i->physicsObject, nullptr);
    i->ChangeObject(2);
    EXPECT_EQ(i->physicsObject, nullptr);
    // Checked in the world as well, because clearing the pointer alone would leave the body
    // simulating.
    EXPECT_EQ(CountBodies(), 0);
    EXPECT_EQ(i->object, plain);
    i->ChangeObject(1);
    EXPECT_NE(i->physicsObject, nullptr);
}

TEST_F(InstancePhysicsTest, LeavingTheObjectContainerReleasesTheBody) {
    PhysicsObject(2, {{0, 0}, {10, 0}, {0, 20}});
    CInstance* i = Body(1, 1);
    ASSERT_NE(i->physicsObject, nullptr);
    ObjectContainer_Remove(i);
    EXPECT_EQ(i->physicsObject, nullptr);
}

} // namespace
