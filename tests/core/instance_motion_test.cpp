// Instance motion: the coupled polar and Cartesian velocities, snapping, friction, gravity and
// following paths with each end action.
#include <cmath>

#include "instance_test_util.h"
#include "runner/core/instances/instance_path_state.h"

namespace {

using InstanceMotionTest = InstanceFixture;

TEST_F(InstanceMotionTest, SpeedAndDirectionFromHVSpeed) {
    struct Case {
        float h, v;
        float speed, direction;
    };
    const Case cases[] = {
        {3.0f, -4.0f, 5.0f, 53.1301f}, // up and right
        {0.0f, 2.0f, 2.0f, 270.0f},    // straight down
        {0.0f, -2.0f, 2.0f, 90.0f},    // straight up
        {-1.0f, 0.0f, 1.0f, 180.0f},      {1.0f, 1.0f, 1.4142135f, 315.0f},
        {0.99999f, 0.0f, 1.0f, 0.0f},     // within 0.0001 of a whole number: snapped
        {-1.0f, 0.000001f, 1.0f, 180.0f}, // 180.00006 degrees: snapped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.h << ", " << c.v);
        CInstance* i = Make(0, 0);
        i->hspeed = c.h;
        i->vspeed = c.v;
        i->ComputeSpeedDirection();
        EXPECT_NEAR(i->speed, c.speed, 1e-4);
        EXPECT_NEAR(i->direction, c.direction, 1e-4);
        EXPECT_TRUE(i->IsBBoxDirty());
    }
}

// A zero vector has no angle, so the last direction is kept when both components are 0 instead of
// dropping to 0.
TEST_F(InstanceMotionTest, RestingInstanceKeepsItsDirection) {
    CInstance* i = Make(0, 0);
    i->direction = 123.0f;
    i->ComputeSpeedDirection();
    EXPECT_EQ(i->direction, 123.0f);
    EXPECT_EQ(i->speed, 0.0f);
    i->SetHSpeed(-2.0f);
    EXPECT_EQ(i->direction, 180.0f);
    i->SetHSpeed(0.0f);
    EXPECT_EQ(i->direction, 180.0f);
}

// SetDirection brings the angle into one turn, so -90 is stored as 270 and 450 as 90, and rebuilds
// the components as speed * cos and -speed * sin. At 270 the sine is -1, hence vspeed +3,
// downwards.
TEST_F(InstanceMotionTest, DirectionWrapsAndGivesSnappedComponents) {
    struct Case {
        float set, stored, h, v;
    };
    const Case cases[] = {
        {-90.0f, 270.0f, 0.0f, 3.0f},
        {720.0f, 0.0f, 3.0f, 0.0f},
        {450.0f, 90.0f, 0.0f, -3.0f},
        {180.0f, 180.0f, -3.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        CInstance* i = Make(0, 0);
        // With the speed stored first, SetDirection is the call that has to produce the components
        // checked below.
        i->SetSpeed(3.0f);
        i->SetDirection(c.set);
        EXPECT_EQ(i->direction, c.stored);
        // Exactly whole: cos and sin of the float angle are snapped.
        EXPECT_EQ(i->hspeed, c.h);
        EXPECT_EQ(i->vspeed, c.v);
    }
}

// The sum is made on components: (2, 0) plus (0, -2) is (2, -2). Speed and direction then follow
// from that sum as sqrt(8) = 2.828 and 45 degrees; adding the two speeds would give 4.
TEST_F(InstanceMotionTest, AddMotionAddsAVector) {
    CInstance* i = Make(0, 0);
    i->AddMotion(0.0f, 2.0f);
    i->AddMotion(90.0f, 2.0f);
    EXPECT_NEAR(i->hspeed, 2.0f, 1e-6);
    EXPECT_NEAR(i->vspeed, -2.0f, 1e-6);
    EXPECT_NEAR(i->speed, 2.8284271f, 1e-5);
    EXPECT_NEAR(i->direction, 45.0f, 1e-4);
}

// Friction moves the signed speed towards 0 and stops there: 5 - 1 = 4 and -3 + 1 = -2, while 1 -
// 2 would change the sign and so gives 0.
TEST_F(InstanceMotionTest, FrictionSlowsButNeverReverses) {
    struct Case {
        float speed, friction, after;
    };
    const Case cases[] = {
        {1.0f, 2.0f, 0.0f}, // would flip: stops
        {5.0f, 1.0f, 4.0f},  {-3.0f, 1.0f, -2.0f},
        {-1.0f, 3.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, // at rest: nothing happens
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed << " - " << c.friction);
        CInstance* i = Make(0, 0);
        i->SetDirection(90.0f);
        i->SetSpeed(c.speed);
        i->friction = c.friction;
        i->ApplyFrictionGravity();
        EXPECT_EQ(i->speed, c.after);
        // A negative speed stays negative rather than becoming a positive one at 270 degrees, so
        // the direction holds at 90. At 90 degrees vspeed is minus the speed: -2 gives +2,
        // downwards.
        EXPECT_EQ(i->direction, 90.0f);
        EXPECT_EQ(i->vspeed, -c.after);
    }
}

// The gravity direction is left at its default, which pulls down. The pull accumulates in vspeed,
// 1 after the first call and 2 after the second, and speed and direction are refreshed from the
// components.
TEST_F(InstanceMotionTest, GravityPullsDownFromRest) {
    CInstance* i = Make(0, 0);
    i->gravity = 1.0f;
    i->ApplyFrictionGravity();
    EXPECT_EQ(i->vspeed, 1.0f);
    EXPECT_EQ(i->speed, 1.0f);
    EXPECT_EQ(i->direction, 270.0f);
    i->ApplyFrictionGravity();
    EXPECT_EQ(i->vspeed, 2.0f);
}

class InstancePathTest : public InstanceFixture {
  protected:
    // A straight open path along the points, each with the speed factor.
    static int32_t AddPath(std::initializer_list<PathPoint> points) {
        const int32_t index = Path_Add();
        CPath* p = Path_Get(index);
        // Open, so the length is just the distance between the points. For (0, 0) to (100, 0) that
        // is 100, and a speed of 10 covers 0.1 of the path per step.
        p->SetClosed(false);
        for (const PathPoint& point : points)
            p->AddPoint(point.x, point.y, point.speed);
        return index;
    }
    // Steps until the path reports its end (at most limit steps); the step count, or -1.
    static int32_t StepsToEnd(CInstance* i, int32_t limit) {
        // The count includes the step that reports the end, and by then that step has already
        // applied the end action. Callers therefore see the state after it, and a second call goes
        // on from there.
        for (int32_t n = 1; n <= limit; ++n)
            if (i->UpdatePath()) return n;
        return -1;
    }
};

// A new instance has no path record; the first path or timeline setter makes one with both indices
// at -1, meaning that neither is running. Path positions are fractions of the path and are held
// within 0 to 1, while a timeline position has no such range.
TEST_F(InstancePathTest, SettersMakeTheRecordAndClampPositions) {
    CInstance* i = Make(0, 0);
    i->SetTimelineSpeed(2.0f);
    ASSERT_NE(i->pathState, nullptr);
    EXPECT_EQ(i->pathState->pathIndex, -1);
    EXPECT_EQ(i->pathState->timelineIndex, -1);
    i->SetPathPosition(1.5f);
    EXPECT_EQ(i->pathState->pathPosition, 1.0f);
    i->SetPathPositionPrevious(-0.5f);
    EXPECT_EQ(i->pathState->pathPositionPrevious, 0.0f);
    i->SetTimelinePosition(-3.0f); // stored unchanged
    EXPECT_EQ(i->pathState->timelinePosition, -3.0f);
}

TEST_F(InstancePathTest, StopAtTheEndReportsOnceAndEndsThePath) {
    int32_t path = AddPath({{0, 0, 100}, {100, 0, 100}});
    CInstance* i = Make(30, 40);
    // The arguments are path, speed, scale, orientation, relative and end action.
    i->StartPath(path, 10.0f, 1.0f, 0.0f, false, 0);
    EXPECT_EQ(i->x, 0.0f); // absolute: placed at the path's start
    EXPECT_EQ(i->y, 0.0f);
    EXPECT_FALSE(i->UpdatePath());
    EXPECT_FLOAT_EQ(i->x, 10.0f);
    // While following, speed and components are 0 and direction shows the travel.
    EXPECT_EQ(i->speed, 0.0f);
    EXPECT_EQ(i->hspeed, 0.0f);
    EXPECT_EQ(i->vspeed, 0.0f);
    EXPECT_EQ(i->direction, 0.0f);
    // One step is done, so nine more of 0.1 should reach 1. Float rounding may leave the sum just
    // short of it, which costs a tenth step.
    int32_t steps = StepsToEnd(i, 20);
    EXPECT_GE(steps, 9);
    EXPECT_LE(steps, 10);
    EXPECT_FLOAT_EQ(i->x, 100.0f);
    // Stopping clears the index but leaves the position at 1, so later updates have no path to
    // follow and report nothing.
    EXPECT_EQ(i->pathState->pathIndex, -1);
    EXPECT_EQ(i->pathState->pathPosition, 1.0f);
    EXPECT_FALSE(i->UpdatePath());
}

// A negative speed travels backwards, so the start is position 1 instead of 0. The first step goes
// to 0.9, and the direction shows the real travel, 180.
TEST_F(InstancePathTest, NegativeSpeedStartsAtTheEnd) {
    int32_t path = AddPath({{0, 0, 100}, {100, 0, 100}});
    CInstance* i = Make(0, 0);
    i->StartPath(path, -10.0f, 1.0f, 0.0f, false, 0);
    EXPECT_EQ(i->pathState->pathPosition, 1.0f);
    EXPECT_EQ(i->x, 100.0f);
    i->UpdatePath();
    EXPECT_FLOAT_EQ(i->x, 90.0f);
    EXPECT_EQ(i->direction, 180.0f);
}

// A relative path is shifted so that its start lies on the instance, which therefore stays at (50,
// 50) until the first step. At scale 2 the length counts as 200, so a speed of 10 is 0.05 of the
// path: 5 units of the stored points, doubled back to 10.
TEST_F(InstancePathTest, RelativePathsFollowScaleAndOrientation) {
    int32_t path = AddPath({{0, 0, 100}, {100, 0, 100}});
    struct Case {
        float scale, orientation, dx, dy;
    };
    const Case cases[] = {
        {1.0f, 0.0f, 10.0f, 0.0f},
        {2.0f, 0.0f, 10.0f, 0.0f},   // half the fraction per step, twice the size
        {1.0f, 90.0f, 0.0f, -10.0f}, // turned counter-clockwise: +x becomes up
        {1.0f, 180.0f, -10.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scale << " " << c.orientation);
        CInstance* i = Make(50, 50);
        i->StartPath(path, 10.0f, c.scale, c.orientation, true, 0);
        EXPECT_EQ(i->x, 50.0f);
        i->UpdatePath();
        EXPECT_NEAR(i->x, 50.0f + c.dx, 1e-4);
        EXPECT_NEAR(i->y, 50.0f + c.dy, 1e-4);
    }
}

// The point's speed is a percentage of the path speed: 10 * 50 / 100 = 5 units per step.
TEST_F(InstancePathTest, SpeedFactorOfThePointScalesTheStep) {
    int32_t path = AddPath({{0, 0, 50}, {100, 0, 50}});
    CInstance* i = Make(0, 0);
    i->StartPath(path, 10.0f, 1.0f, 0.0f, false, 0);
    i->UpdatePath();
    EXPECT_FLOAT_EQ(i->x, 5.0f);
}

// Speed 30 on a length of 100 is 0.3 per step, so the end is passed at 1.2 in the fourth step.
// Each action then decides what happens to the 0.2 of overshoot and whether the path goes on.
TEST_F(InstancePathTest, EndActions) {
    int32_t path = AddPath({{0, 0, 100}, {100, 0, 100}});
    {
        SCOPED_TRACE("restart");
        CInstance* i = Make(0, 0);
        i->StartPath(path, 30.0f, 1.0f, 0.0f, false, 1);
        EXPECT_EQ(StepsToEnd(i, 10), 4); // 0.3, 0.6, 0.9, 1.2
        // Restart carries the overshoot into the next round, so the instance lands at 20 and not
        // on the start point.
        EXPECT_NEAR(i->pathState->pathPosition, 0.2f, 1e-5);
        EXPECT_NEAR(i->x, 20.0f, 1e-3);
        EXPECT_EQ(i->pathState->pathIndex, path);
    }
    {
        SCOPED_TRACE("continue");
        CInstance* i = Make(0, 0);
        i->StartPath(path, 30.0f, 1.0f, 0.0f, false, 2);
        EXPECT_EQ(StepsToEnd(i, 10), 4);
        EXPECT_EQ(i->pathState->pathXStart, 100.0f); // moved on by the path's extent
        EXPECT_NEAR(i->x, 120.0f, 1e-3);
    }
    {
        SCOPED_TRACE("reverse");
        CInstance* i = Make(0, 0);
        i->StartPath(path, 30.0f, 1.0f, 0.0f, false, 3);
        EXPECT_EQ(StepsToEnd(i, 10), 4);
        // Reverse flips the speed and folds the overshoot back: 1.2 becomes 2 - 1.2 = 0.8. At the
        // other end -0.1 becomes 0.1 in the same way, with the speed positive again.
        EXPECT_EQ(i->pathState->pathSpeed, -30.0f);
        EXPECT_NEAR(i->pathState->pathPosition, 0.8f, 1e-5);
        EXPECT_NEAR(i->x, 80.0f, 1e-3);
        EXPECT_EQ(StepsToEnd(i, 10), 3); // 0.5, 0.2, -0.1: back at the start
        EXPECT_EQ(i->pathState->pathSpeed, 30.0f);
        EXPECT_NEAR(i->pathState->pathPosition, 0.1f, 1e-5);
    }
    {
        SCOPED_TRACE("unknown");
        CInstance* i = Make(0, 0);
        i->StartPath(path, 60.0f, 1.0f, 0.0f, false, 7);
        // An action outside 0 to 3 ends the path as action 0 does: 0.6, then 1.2 cut to 1, with
        // the index cleared.
        EXPECT_EQ(StepsToEnd(i, 10), 2);
        EXPECT_EQ(i->pathState->pathIndex, -1);
        EXPECT_EQ(i->pathState->pathPosition, 1.0f);
    }
}

// Position 0 counts as an end only for backward travel; without this rule a path started at speed
// 0 would report its end in each step.
TEST_F(InstancePathTest, ZeroSpeedAtAnEndIsNotReported) {
    int32_t path = AddPath({{0, 0, 100}, {100, 0, 100}});
    CInstance* i = Make(0, 0);
    i->StartPath(path, 0.0f, 1.0f, 0.0f, false, 0);
    EXPECT_FALSE(i->UpdatePath()); // at position 0 without speed
}

// StartPath refuses an index without a path, a path of length 0, for which no fraction per step
// exists, and a negative scale. The path record is made even then, so pathIndex can be read as -1.
TEST_F(InstancePathTest, MissingEmptyOrNegativelyScaledPathsEndAtOnce) {
    int32_t dot = AddPath({{5, 5, 100}, {5, 5, 100}});
    int32_t line = AddPath({{0, 0, 100}, {10, 0, 100}});
    CInstance* i = Make(0, 0);
    i->StartPath(99, 1.0f, 1.0f, 0.0f, true, 0);
    EXPECT_EQ(i->pathState->pathIndex, -1);
    i->StartPath(dot, 1.0f, 1.0f, 0.0f, true, 0);
    EXPECT_EQ(i->pathState->pathIndex, -1);
    i->StartPath(line, 1.0f, -1.0f, 0.0f, true, 0);
    EXPECT_EQ(i->pathState->pathIndex, -1);
    EXPECT_FALSE(i->UpdatePath());
    // path_end: a negative path ends it.
    i->StartPath(line, 1.0f, 1.0f, 0.0f, true, 0);
    // The good start shows that the refusals left the instance usable, and gives the call with -1
    // a running path to end.
    EXPECT_EQ(i->pathState->pathIndex, line);
    i->StartPath(-1, 0.0f, 1.0f, 0.0f, true, 0);
    EXPECT_EQ(i->pathState->pathIndex, -1);
}

} // namespace
