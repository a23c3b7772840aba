// Physics bodies of instances: shapes from the object's vertices and scales, and the refusals.
#include "instance_test_util.h"
#include "runner/code/errors/error.h"
#include "runner/core/objects/object_container.h"
#include "runner/motion/physics_world.h"
#include "tests/support/script_error.h"

namespace {

class InstancePhysicsTest : public InstanceFixture {
  protected:
    CRoom room;
    int32_t sprite = -1;

    void SetUp() override {
        InstanceFixture::SetUp();
        room.physicsWorld = new CPhysicsWorld(0.1f, 30);
        sprite = AddSprite(16, 16);
    }
    void TearDown() override {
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
        o->physicsKinematic = true;
        std::vector<PhysicsVertex> v(vertices);
        o->SetPhysicsVertices(v.data(), static_cast<int32_t>(v.size()));
        return o;
    }
    CInstance* Body(float xscale, float yscale) {
        CInstance* i = Make(100, 50, 1);
        i->SetImageXScale(xscale);
        i->SetImageYScale(yscale);
        i->CreatePhysicsBody(&room);
        return i;
    }
};

TEST_F(InstancePhysicsTest, CircleTakesRadiusAndOffsetFromTheVertices) {
    PhysicsObject(0, {{8, 4}, {6, 0}});
    CInstance* i = Body(2, 2);
    ASSERT_NE(i->physicsObject, nullptr);
    const CPhysicsObject& body = *i->physicsObject;
    ASSERT_EQ(body.fixtures.size(), 1u);
    EXPECT_EQ(body.fixtures[0].shape.kind, PHYSICS_SHAPE_CIRCLE);
    EXPECT_FLOAT_EQ(body.fixtures[0].shape.radius, 0.1f * 6 * 2);
    EXPECT_FLOAT_EQ(body.positionX, (100 - 16) * 0.1f);
    EXPECT_FLOAT_EQ(body.positionY, (50 - 8) * 0.1f);
    EXPECT_EQ(body.bodyType, 1); // kinematic
    EXPECT_EQ(body.fixtures[0].shape.collisionGroup, -3);
    EXPECT_FLOAT_EQ(body.fixtures[0].shape.density, 0.5f);
    EXPECT_EQ(room.physicsWorld->bodies.size(), 1u);
}

TEST_F(InstancePhysicsTest, CircleRefusesUnequalScales) {
    PhysicsObject(0, {{8, 4}, {6, 0}});
    CInstance* i = nullptr;
    EXPECT_EQ(ScriptError_Of([&] { i = Body(2, 3); }),
              "Image scale for physics object using circle collision should not vary across axes: "
              "obj1\n");
    EXPECT_TRUE(i == nullptr || i->physicsObject == nullptr);
}

TEST_F(InstancePhysicsTest, CircleNeedsTwoVertices) {
    PhysicsObject(0, {{8, 4}});
    CInstance* i = nullptr;
    EXPECT_EQ(ScriptError_Of([&] { i = Body(1, 1); }), "Corrupt shape data for obj1\n");
    EXPECT_TRUE(i == nullptr || i->physicsObject == nullptr);
}

TEST_F(InstancePhysicsTest, NoVerticesOnlyWarns) {
    PhysicsObject(1, {});
    EXPECT_EQ(Body(1, 1)->physicsObject, nullptr);
    EXPECT_EQ(console.text, "Physics data with no vertices found, ignoring\n");
    EXPECT_STREQ(Error_GetLast(), "");
}

TEST_F(InstancePhysicsTest, PolygonKeepsItsWindingWhenMirrored) {
    PhysicsObject(2, {{0, 0}, {10, 0}, {0, 20}});
    for (float xscale : {1.0f, -1.0f}) {
        SCOPED_TRACE(xscale);
        CInstance* i = Body(xscale, 2);
        ASSERT_NE(i->physicsObject, nullptr);
        const auto& points = i->physicsObject->fixtures[0].shape.points;
        ASSERT_EQ(points.size(), 3u);
        size_t first = xscale < 0 ? 2 : 0; // mirrored: in reverse
        EXPECT_FLOAT_EQ(points[first].x, 0.0f);
        EXPECT_FLOAT_EQ(points[first].y, 0.0f);
        EXPECT_FLOAT_EQ(points[1].x, 0.1f * 10 * xscale);
        EXPECT_FLOAT_EQ(points[2 - first].y, 0.1f * 20 * 2);
    }
}

TEST_F(InstancePhysicsTest, UnknownShapeIsReportedByTheWorld) {
    PhysicsObject(7, {{1, 1}});
    CInstance* i = nullptr;
    EXPECT_EQ(ScriptError_Of([&] { i = Body(1, 1); }), "No fixture shape data present for obj1\n");
    EXPECT_TRUE(i == nullptr || i->physicsObject == nullptr);
}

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
    Run_SetCurrentRoom(&room);
    CInstance* i = Body(1, 1);
    ASSERT_NE(i->physicsObject, nullptr);
    i->ChangeObject(2);
    EXPECT_EQ(i->physicsObject, nullptr);
    EXPECT_TRUE(room.physicsWorld->bodies.empty());
    EXPECT_EQ(i->object, plain);
    i->ChangeObject(1);
    EXPECT_NE(i->physicsObject, nullptr);
}

} // namespace

TEST_F(InstancePhysicsTest, LeavingTheObjectContainerReleasesTheBody) {
    PhysicsObject(2, {{0, 0}, {10, 0}, {0, 20}});
    CInstance* i = Body(1, 1);
    ASSERT_NE(i->physicsObject, nullptr);
    ObjectContainer_Remove(i);
    EXPECT_EQ(i->physicsObject, nullptr);
}
