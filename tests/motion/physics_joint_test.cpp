// Joints of every kind hold their constraint while the world runs; the value codes read and
// write in pixels and degrees; joints go with their bodies; refused joints make nothing.
#include <cmath>
#include <functional>

#include "runner/core/instances/instance.h"
#include "runner/motion/physics/physics_error_hook.h"
#include "runner/motion/physics/physics_joint.h"
#include "runner/motion/physics/physics_world.h"
#include "tests/motion/physics_fixture.h"

namespace {

// Checks physics joints through the script built-ins, with world and joint lists read directly
// where a script value is not enough. Each test calls Build, which enters the room and gives three
// instances bodies, then creates joints by name and steps the world. Positions are compared in
// pixels, while body angles and joint code 8 are in radians.
double Distance(const CInstance* a, double x, double y) {
    return std::hypot(a->x - x, a->y - y);
}

class PhysicsJointTest : public PhysicsTest {
  protected:
    CInstance* anchor = nullptr; // static, meets nothing
    CInstance* ball = nullptr;   // dynamic, at (300, 100)
    CInstance* other = nullptr;  // dynamic, at (400, 100)

    // Enters a fresh room and binds the three bodies: density 0 makes the loner's 20 x 20 box
    // static, density 1 makes the two circles dynamic. The pointers are looked up again each time
    // because those of an earlier room do not outlive it.
    void Build() {
        Enter();
        Bind(kLonerId, 10, 0, 0, 10);
        Bind(kBall2Id, 10, 1);
        Bind(kChildId, 10, 1);
        anchor = Instance(kLonerId);
        ball = Instance(kBall2Id);
        other = Instance(kChildId);
    }
};

// Runs each joint for 120 frames, two seconds at 60 a second, and measures how far its constraint
// has drifted. Some errors also carry a penalty for a body that did not move, so that a frozen
// body cannot pass. The rope starts 200 pixels long with a limit of 250, so it passes only once
// the ball has fallen and pulled it taut.
TEST_F(PhysicsJointTest, EveryKindHoldsItsConstraint) {
    struct Case {
        const char* name;
        // Makes the joint; its id.
        std::function<double()> make;
        // The constraint's error in pixels (or radians) after the run.
        std::function<double()> error;
        double tolerance;
    };
    // The lambdas capture `this` and read `ball` and `other` when called, so the table can be made
    // before the first Build and still use each rebuilt room. The prismatic row adds 100 unless
    // the ball slid below y = 150. The pulley's two sides start 50 pixels long each, so their sum
    // must stay 100. In the friction row the ball weighs about 31 (3.14 kg times 10), far under
    // the limit of 1000, so it must stay put.
    const Case cases[] = {
        {"distance",
         [this] {
             return Value(nullptr, "physics_joint_distance_create",
                          {kLonerId, kBall2Id, 500, 100, 300, 100, 0});
         },
         [this] { return std::fabs(Distance(ball, 500, 100) - 200); }, 0.5},
        {"rope",
         [this] {
             return Value(nullptr, "physics_joint_rope_create",
                          {kLonerId, kBall2Id, 500, 100, 300, 100, 250, 0});
         },
         [this] { return std::fabs(Distance(ball, 500, 100) - 250); }, 1.0},
        {"revolute",
         [this] {
             return Value(nullptr, "physics_joint_revolute_create",
                          {kLonerId, kBall2Id, 400, 100, 0, 0, 0, 0, 0, 0, 0});
         },
         [this] { return std::fabs(Distance(ball, 400, 100) - 100); }, 0.5},
        {"prismatic",
         [this] {
             return Value(nullptr, "physics_joint_prismatic_create",
                          {kLonerId, kBall2Id, 300, 100, 0, 1, 0, 0, 0, 0, 0, 0, 0});
         },
         [this] { return std::fabs(ball->x - 300) + (ball->y > 150 ? 0 : 100); }, 0.5},
        {"pulley",
         [this] {
             return Value(nullptr, "physics_joint_pulley_create",
                          {kBall2Id, kChildId, 300, 50, 400, 50, 0, 0, 0, 0, 1, 0});
         },
         [this] { return std::fabs(Distance(ball, 300, 50) + Distance(other, 400, 50) - 100); },
         0.5},
        {"wheel",
         [this] {
             return Value(nullptr, "physics_joint_wheel_create",
                          {kLonerId, kBall2Id, 300, 100, 0, 1, 0, 0, 0, 2, 0.7, 0});
         },
         [this] { return std::fabs(ball->x - 300); }, 0.5},
        {"weld",
         [this] {
             return Value(nullptr, "physics_joint_weld_create",
                          {kLonerId, kBall2Id, 400, 100, 0, 0, 0, 0});
         },
         [this] { return Distance(ball, 300, 100); }, 1.0},
        {"friction",
         [this] {
             return Value(nullptr, "physics_joint_friction_create",
                          {kLonerId, kBall2Id, 300, 100, 1000, 1000, 0});
         },
         [this] { return Distance(ball, 300, 100); }, 1.0},
        {"gear",
         [this] {
             const double j1 = Value(nullptr, "physics_joint_revolute_create",
                                     {kLonerId, kBall2Id, 300, 100, 0, 0, 0, 0, 0, 0, 0});
             const double j2 = Value(nullptr, "physics_joint_revolute_create",
                                     {kLonerId, kChildId, 400, 100, 0, 0, 0, 0, 0, 0, 0});
             const double gear =
                 Value(nullptr, "physics_joint_gear_create", {kBall2Id, kChildId, j1, j2, 2});
             // Both revolute joints pivot at the circles' centres, so the bodies can only spin.
             // With ratio 2, a first body turned by 1 radian needs the second at -0.5, and the
             // error adds 1 if the first turned no more than 0.5.
             PhysBody_SetAngularVelocity(ball->physicsObject->body, 3);
             return gear;
         },
         [this] {
             // angle of the first + ratio x angle of the second stays at its start, 0.
             return std::fabs(PhysBody_GetAngle(ball->physicsObject->body) +
                              2 * PhysBody_GetAngle(other->physicsObject->body)) +
                    (std::fabs(PhysBody_GetAngle(ball->physicsObject->body)) > 0.5 ? 0 : 1);
         },
         0.01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build();
        const double id = c.make();
        // A refused joint gives -1, so a positive id shows that one was made.
        EXPECT_GT(id, 0);
        Step(120);
        EXPECT_LT(c.error(), c.tolerance);
        // Each row gets a new game. The last SetUp is matched by the TearDown that the test
        // framework calls itself.
        TearDown();
        SetUp();
    }
}

// Reads and writes joint values by code number. Limits go in and come out in degrees and anchors
// in pixels, while code 8 gives radians.
TEST_F(PhysicsJointTest, ValueCodesReadPixelsAndDegrees) {
    Build();
    const double rev = Value(nullptr, "physics_joint_revolute_create",
                             {kLonerId, kBall2Id, 400, 100, -45, 45, 1, 5, 1, 0, 0});
    EXPECT_NEAR(Value(nullptr, "physics_joint_get_value", {rev, 19}), -45, 1e-4);
    EXPECT_NEAR(Value(nullptr, "physics_joint_get_value", {rev, 20}), 45, 1e-4);
    EXPECT_EQ(Value(nullptr, "physics_joint_get_value", {rev, 21}), 1);
    EXPECT_NEAR(Value(nullptr, "physics_joint_get_value", {rev, 0}), 400, 1e-3);
    EXPECT_EQ(Value(nullptr, "physics_joint_get_value", {rev, 15}), 0); // not a distance joint
    // The lower limit moves from -45 to -30 degrees, which is why the angle is later checked
    // against pi / 6 on that side and pi / 4 on the other.
    Value(nullptr, "physics_joint_set_value", {rev, 19, -30});
    EXPECT_NEAR(Value(nullptr, "physics_joint_get_value", {rev, 19}), -30, 1e-4);
    Value(nullptr, "physics_joint_set_value", {rev, 7, 2.5});
    EXPECT_FLOAT_EQ(Value(nullptr, "physics_joint_get_value", {rev, 7}), 2.5f);
    Step(180);
    // Code 8 is the joint angle in radians: the ball swung down and rests against a limit.
    const double angle = Value(nullptr, "physics_joint_get_value", {rev, 8});
    EXPECT_GT(angle, -3.1415927 / 6 - 0.02);
    EXPECT_LT(angle, 3.1415927 / 4 + 0.02);
    // Either limit passes, being 0.52 or 0.79 radians, but a ball still near its starting angle of
    // 0 does not.
    EXPECT_GT(std::fabs(angle), 0.5);

    const double dist = Value(nullptr, "physics_joint_distance_create",
                              {kLonerId, kChildId, 500, 100, 400, 100, 0});
    EXPECT_NEAR(Value(nullptr, "physics_joint_get_value", {dist, 15}), 100, 1e-3);
    // The joint is shortened from 100 to 60 pixels, and the run that follows must pull the circle
    // in.
    Value(nullptr, "physics_joint_set_value", {dist, 15, 60});
    EXPECT_NEAR(Value(nullptr, "physics_joint_get_value", {dist, 15}), 60, 1e-3);
    Step(120);
    const auto code = [&](double c) {
        return Value(nullptr, "physics_joint_get_value", {dist, c});
    };
    // Codes 0 and 1 are one anchor point and 2 and 3 the other, so this is the joint's real length
    // after the run.
    EXPECT_NEAR(std::hypot(code(2) - code(0), code(3) - code(1)), 60, 0.5);
    // The end on the static body has not moved, so the circle did all the travelling.
    EXPECT_NEAR(code(0), 500, 1e-3);
}

// Asks for joints that must be refused and checks that each call gives -1 and that the world's
// joint list keeps its length.
TEST_F(PhysicsJointTest, RefusedJointsMakeNothing) {
    Build();
    const double rev = Value(nullptr, "physics_joint_revolute_create",
                             {kLonerId, kBall2Id, 400, 100, 0, 0, 0, 0, 0, 0, 0});
    const double weld =
        Value(nullptr, "physics_joint_weld_create", {kLonerId, kChildId, 400, 100, 0, 0, 0, 0});
    struct Case {
        const char* name;
        // An initializer_list does not own its numbers. They last as long as `cases`, so a row
        // must not be copied to somewhere that outlives it.
        std::initializer_list<double> args;
        const char* error;
    };
    // An empty error text means the refusal is silent and shows only in the -1. Build never binds
    // a fixture to the ground instance, so it has no body for the rope; the silent rows use a weld
    // in a gear, a body welded to itself, a pulley ratio of 0 and a negative friction force.
    const Case cases[] = {
        {"physics_joint_gear_create", {kBall2Id, kChildId, rev, weld, 1}, ""},
        {"physics_joint_gear_create", {kBall2Id, kChildId, rev, 999, 1}, "A joint does not exist"},
        {"physics_joint_rope_create",
         {kBall2Id, kGroundId, 0, 0, 0, 0, 10, 0},
         "physics_rope_distance_create: An instance does not have an associated physics "
         "representation"},
        {"physics_joint_distance_create",
         {kBall2Id, 123456, 0, 0, 0, 0, 0},
         "Unable to find instance: 123456"},
        {"physics_joint_weld_create", {kBall2Id, kBall2Id, 300, 100, 0, 0, 0, 0}, ""},
        {"physics_joint_pulley_create",
         {kBall2Id, kChildId, 300, 50, 400, 50, 0, 0, 0, 0, 0, 0},
         ""},
        {"physics_joint_friction_create", {kLonerId, kBall2Id, 300, 100, -1, 0, 0}, ""},
    };
    // Counted after the revolute and weld joints were made, since those two are ingredients of the
    // gear rows and must survive.
    int32_t joints = 0;
    for (PhysJoint* j = PhysWorld_FirstJoint(World()->world); j; j = PhysJoint_Next(j))
        ++joints;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Call(nullptr, c.name, c.args), c.error);
        EXPECT_EQ(result.val, -1);
    }
    int32_t after = 0;
    for (PhysJoint* j = PhysWorld_FirstJoint(World()->world); j; j = PhysJoint_Next(j))
        ++after;
    EXPECT_EQ(after, joints);
    Step(10);
}

// Releasing one body must remove the joints attached to it, including a gear built on one of them,
// and leave the rest usable.
TEST_F(PhysicsJointTest, JointsGoWithTheirBodies) {
    Build();
    const double j1 = Value(nullptr, "physics_joint_revolute_create",
                            {kLonerId, kBall2Id, 300, 100, 0, 0, 0, 0, 0, 0, 0});
    const double j2 = Value(nullptr, "physics_joint_revolute_create",
                            {kLonerId, kChildId, 400, 100, 0, 0, 0, 0, 0, 0, 0});
    const double gear =
        Value(nullptr, "physics_joint_gear_create", {kBall2Id, kChildId, j1, j2, 1});
    const double j3 = Value(nullptr, "physics_joint_distance_create",
                            {kBall2Id, kChildId, 300, 100, 400, 100, 0});
    // The ball carries j1 and j3 directly and the gear through j1; j2 joins only the loner and the
    // child, so it stays.
    ball->ReleasePhysicsBody();
    // Call is used here because an error is the expected outcome, which Value would report as a
    // failure.
    for (double id : {j1, gear, j3})
        EXPECT_EQ(Call(nullptr, "physics_joint_get_value", {id, 0}), "A joint does not exist");
    EXPECT_EQ(Call(nullptr, "physics_joint_get_value", {j2, 0}), "");
    Value(nullptr, "physics_joint_delete", {j2});
    EXPECT_EQ(Call(nullptr, "physics_joint_get_value", {j2, 0}), "A joint does not exist");
    // With j2 deleted by hand the world's list must be empty; the steps after it run the world
    // without joints.
    EXPECT_EQ(PhysWorld_FirstJoint(World()->world), nullptr);
    Step(10);
}

// Sets out-of-range values first without the error hook and then with it. The value is kept either
// way, but with the hook the failed condition's text becomes the script error, trailing space
// included.
TEST_F(PhysicsJointTest, RefusedValuesReachTheHookInDebugRuns) {
    Build();
    const double fr =
        Value(nullptr, "physics_joint_friction_create", {kLonerId, kBall2Id, 300, 100, 5, 5, 0});
    const double rev = Value(nullptr, "physics_joint_revolute_create",
                             {kLonerId, kChildId, 400, 100, -10, 10, 1, 0, 0, 0, 0});
    Value(nullptr, "physics_joint_set_value", {fr, 24, -1}); // no hook: refused quietly
    EXPECT_EQ(Value(nullptr, "physics_joint_get_value", {fr, 24}), 5);
    Physics_SetErrorHook();
    EXPECT_EQ(Call(nullptr, "physics_joint_set_value", {fr, 24, -1}),
              "b2IsValid(force) && force >= 0.0f ");
    EXPECT_EQ(Call(nullptr, "physics_joint_set_value", {fr, 23, -1}),
              "b2IsValid(torque) && torque >= 0.0f ");
    // A lower limit of 20 would lie above the upper limit of 10, so the pair is refused and the
    // lower one still reads -10.
    EXPECT_EQ(Call(nullptr, "physics_joint_set_value", {rev, 19, 20}), "lower <= upper ");
    EXPECT_NEAR(Value(nullptr, "physics_joint_get_value", {rev, 19}), -10, 1e-4);
    // The hook belongs to the engine, not to this fixture, so the test takes it out itself before
    // the next one runs.
    PhysEngine_SetAssertHook(nullptr);
}

} // namespace
