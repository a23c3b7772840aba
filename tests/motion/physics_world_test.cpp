// The physics world in a loaded room: bodies falling, bouncing and resting against closed-form
// results, the sub-steps of a frame, write-back, pausing, collision categories and the
// Collision events that contacts raise.
#include <algorithm>
#include <cmath>

#include "runner/core/instances/instance.h"
#include "runner/motion/physics/physics_world.h"
#include "tests/motion/physics_fixture.h"

namespace {

// y after the steps, each of length h, of semi-implicit Euler under gravity g from rest.
double FallAfter(const std::vector<double>& steps, double g) {
    double v = 0, y = 0;
    for (double h : steps) {
        v += g * h;
        y += v * h;
    }
    return y;
}

TEST_F(PhysicsTest, FreeFallFollowsTheFrameSubSteps) {
    struct Case {
        int32_t speed, fps, frames;
        std::vector<double> stepsPerFrame; // seconds
    };
    const Case cases[] = {
        {60, 60, 1, {1.0 / 60}},
        {60, 60, 45, {1.0 / 60}},
        {120, 60, 30, {1.0 / 120, 1.0 / 120}},
        {90, 60, 30, {1.0 / 90, 0.5 / 90}},
        {30, 60, 20, {0.5 / 30}},
        {0, 60, 10, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed << " at " << c.fps);
        Enter();
        Value(nullptr, "physics_world_update_speed", {double(c.speed)});
        Bind(kBallId, 10, 1);
        Step(c.frames, c.fps);
        std::vector<double> steps;
        for (int32_t f = 0; f < c.frames; ++f)
            steps.insert(steps.end(), c.stepsPerFrame.begin(), c.stepsPerFrame.end());
        const double metres = FallAfter(steps, 10);
        EXPECT_NEAR(Instance(kBallId)->y, 100 + metres / 0.1, 0.01);
        EXPECT_FLOAT_EQ(Instance(kBallId)->x, 100);
        TearDown();
        SetUp();
    }
}

TEST_F(PhysicsTest, BounceHeightIsRestitutionSquaredOfTheDrop) {
    // The ball (radius 10 px) drops about 180 px onto a static box whose top is at y = 290;
    // the height regained after the first bounce is e^2 of the drop, within 4% of the drop.
    for (float e : {1.0f, 0.5f, 0.0f}) {
        SCOPED_TRACE(e);
        Enter();
        Bind(kGroundId, 200, 0, 0, 10);
        Bind(kBallId, 10, 1, e);
        CInstance* ball = Instance(kBallId);
        bool bounced = false;
        double lowest = 0, peak = 1e9;
        for (int32_t f = 0; f < 240; ++f) {
            const double before = ball->y;
            Step(1);
            lowest = std::max(lowest, double(ball->y));
            if (!bounced && ball->y < before) bounced = true;
            if (bounced) peak = std::min(peak, double(ball->y));
            if (bounced && ball->y > before) break;
        }
        // The contact is solved a little before the surfaces meet at this speed.
        EXPECT_NEAR(lowest, 280, 1.5);
        const double drop = lowest - 100;
        if (e > 0) {
            ASSERT_TRUE(bounced);
            EXPECT_NEAR(lowest - peak, e * e * drop, 0.04 * drop);
        } else {
            EXPECT_FALSE(bounced && lowest - peak > 1.0);
        }
        TearDown();
        SetUp();
    }
}

TEST_F(PhysicsTest, BoxComesToRestOnTheGroundAndSleeps) {
    Enter();
    Bind(kGroundId, 200, 0, 0, 10);
    Bind(kBallId, 10, 1, 0, 10);
    Step(240);
    CInstance* box = Instance(kBallId);
    EXPECT_NEAR(box->y, 280, 0.5);
    EXPECT_NEAR(box->image_angle, 0, 0.01);
    EXPECT_FALSE(PhysBody_IsAwake(box->physicsObject->body));
    EXPECT_FLOAT_EQ(box->physicsObject->previousY * 10, box->y);
}

TEST_F(PhysicsTest, CollisionEventsComeOncePerFrameWhileTouching) {
    // At 60 steps per second one recording per frame; at 600, ten recordings share the pair's
    // record and the two beyond eight are refused with a warning.
    for (int32_t speed : {60, 600}) {
        SCOPED_TRACE(speed);
        Enter();
        Value(nullptr, "physics_world_update_speed", {double(speed)});
        Bind(kGroundId, 200, 0, 0, 10);
        Bind(kBallId, 10, 1, 0, 10);
        int32_t points = -1;
        g_PhysicsEventHook = [&](VVObjectBase* self) {
            points = World()->GetContactPointCount(static_cast<CInstance*>(self));
        };
        int32_t touching = 0, asleep = 0;
        for (int32_t f = 0; f < 240; ++f) {
            g_PhysicsLog.clear();
            console.text.clear();
            Step(1);
            if (g_PhysicsLog.empty()) {
                if (touching) ++asleep;
                continue;
            }
            ++touching;
            // Ground first: the pair's fixture A is the fixture made last.
            EXPECT_EQ(g_PhysicsLog, (std::vector<std::string>{"4/0 100002", "4/1 100001"}))
                << "frame " << f;
            // Settled and awake: ten recordings each frame.
            if (speed == 600 && touching >= 5 && touching <= 20) {
                EXPECT_EQ(console.text, "WARNING: Too many manifolds in collision\n"
                                        "WARNING: Too many manifolds in collision\n");
            }
        }
        EXPECT_GT(touching, 10);
        EXPECT_GT(asleep, 10); // once asleep, the contact is not solved and raises nothing
        EXPECT_EQ(points, speed == 60 ? 2 : 16);
        TearDown();
        SetUp();
    }
}

TEST_F(PhysicsTest, SensorRaisesItsEventsOnceWhenTheOverlapBegins) {
    Enter();
    Bind(kGroundId, 200, 0, 0, 10);
    const double f = Value(nullptr, "physics_fixture_create", {});
    Value(nullptr, "physics_fixture_set_circle_shape", {f, 10});
    Value(nullptr, "physics_fixture_set_density", {f, 1});
    Value(nullptr, "physics_fixture_set_sensor", {f, 1});
    Value(nullptr, "physics_fixture_bind", {f, double(kBallId)});
    int32_t points = -1;
    g_PhysicsEventHook = [&](VVObjectBase* self) {
        points = World()->GetContactPointCount(static_cast<CInstance*>(self));
    };
    Step(120);
    EXPECT_EQ(g_PhysicsLog, (std::vector<std::string>{"4/0 100002", "4/1 100001"}));
    EXPECT_EQ(points, 0);
    EXPECT_GT(Instance(kBallId)->y, 300); // a sensor passes through
}

TEST_F(PhysicsTest, CategoriesComeFromTheCollisionEvents) {
    Enter();
    Bind(kGroundId, 600, 0, 0, 10);
    for (int32_t id : {kBallId, kLonerId, kChildId})
        Bind(id, 10, 1);
    Step(150);
    // The child shares its parent's category and lands; the loner meets nothing and falls on.
    EXPECT_NEAR(Instance(kBallId)->y, 280, 1.0);
    EXPECT_NEAR(Instance(kChildId)->y, 280, 1.0);
    EXPECT_GT(Instance(kLonerId)->y, 320);
    EXPECT_EQ(Instance(kChildId)->physicsObject->categorySlot,
              Instance(kBallId)->physicsObject->categorySlot);
    EXPECT_EQ(Instance(kLonerId)->physicsObject->categorySlot, -1);
}

TEST_F(PhysicsTest, TheThirtyThirdCategoryIsRefusedAndTheBodyStillMade) {
    Enter(PhysicsGame_BuildCategories());
    Bind(kGroundId, 10, 0, 0, 10); // obj_ground's owner takes slot 0
    for (int32_t k = 0; k < 31; ++k)
        Bind(100010 + k, 5, 1);
    const double f = Value(nullptr, "physics_fixture_create", {});
    Value(nullptr, "physics_fixture_set_circle_shape", {f, 5});
    EXPECT_EQ(Call(nullptr, "physics_fixture_bind", {f, 100010 + 31}),
              "Unable to assign a collision category for object obj_self31.\nConsider using "
              "parenting to reduce collision overheads where possible.");
    EXPECT_EQ(Instance(100010 + 30)->physicsObject->categorySlot, 31);
}

TEST_F(PhysicsTest, WriteBackOverridesScriptsAndPauseHoldsTheWorld) {
    Enter();
    Bind(kBallId, 10, 1);
    CInstance* ball = Instance(kBallId);
    Step(10);
    const float y = ball->y;
    ball->x = 50;
    Value(nullptr, "physics_pause_enable", {1});
    Step(10);
    EXPECT_FLOAT_EQ(ball->x, 50);
    EXPECT_FLOAT_EQ(ball->y, y);
    Value(nullptr, "physics_pause_enable", {0});
    Step(1);
    EXPECT_FLOAT_EQ(ball->x, 100);
    EXPECT_GT(ball->y, y);
}

TEST_F(PhysicsTest, GravityWakesBodiesUnlessZero) {
    Enter();
    Bind(kGroundId, 200, 0, 0, 10);
    Bind(kBallId, 10, 1, 0, 10);
    Step(240);
    PhysBody* body = Instance(kBallId)->physicsObject->body;
    ASSERT_FALSE(PhysBody_IsAwake(body));
    Value(nullptr, "physics_world_gravity", {0, 0});
    EXPECT_FALSE(PhysBody_IsAwake(body));
    Value(nullptr, "physics_world_gravity", {0, -10});
    EXPECT_TRUE(PhysBody_IsAwake(body));
    Step(10);
    EXPECT_LT(Instance(kBallId)->y, 279);
}

TEST_F(PhysicsTest, DeadInstancesLoseTheirBodiesBeforeTheStep) {
    Enter();
    Bind(kGroundId, 200, 0, 0, 10);
    Bind(kBallId, 10, 1);
    Instance(kBallId)->SetDead(true);
    Step(1);
    EXPECT_EQ(Instance(kBallId)->physicsObject, nullptr);
    int32_t bodies = 0;
    for (PhysBody* b = PhysWorld_FirstBody(World()->world); b; b = PhysBody_Next(b))
        ++bodies;
    EXPECT_EQ(bodies, 1);
}

TEST_F(PhysicsTest, ObjectPropertiesMakeTheBodyWhenTheRoomStarts) {
    Enter(PhysicsGame_BuildCrate());
    CInstance* crate = Instance(100006);
    ASSERT_NE(crate, nullptr);
    ASSERT_NE(crate->physicsObject, nullptr);
    EXPECT_EQ(PhysBody_GetType(crate->physicsObject->body), PHYS_BODY_DYNAMIC);
    // The box's vertices run from the sprite's corner: its centre of mass lies at (8, 8).
    EXPECT_NEAR(PhysBody_GetWorldCentre(crate->physicsObject->body).x / 0.1f, 208, 1e-3);
    Step(60);
    EXPECT_NEAR(crate->y, 100 + FallAfter(std::vector<double>(60, 1.0 / 60), 10) / 0.1, 0.01);
}

} // namespace

namespace {

TEST_F(PhysicsTest, BodiesRemovedByAnEventDropTheirPendingContacts) {
    Enter();
    Bind(kGroundId, 400, 0, 0, 10);
    Bind(kBallId, 10, 1, 0, 10);
    Bind(kBall2Id, 10, 1, 0, 10);
    Step(120); // both boxes rest on the ground
    for (int32_t id : {kBallId, kBall2Id})
        PhysBody_SetAwake(Instance(id)->physicsObject->body, true); // two pairs in the next step
    g_PhysicsLog.clear();
    g_PhysicsEventHook = [&](VVObjectBase*) {
        if (CInstance* ground = Instance(kGroundId)) ground->ReleasePhysicsBody();
    };
    Step(1);
    EXPECT_EQ(g_PhysicsLog.size(), 2u); // the first pair's events; the second pair is dropped
    EXPECT_EQ(Instance(kGroundId)->physicsObject, nullptr);
    Step(5);
}

} // namespace
