// The linear and potential-field planners in the path game's room: a solid wall at x 100 to
// 107 from y 0 to 119 and a post (not solid) at (200, 100), both 8 × 8 blocks for the walker.
#include <cmath>

#include "runner/motion/paths/motion_path.h"
#include "runner/motion/paths/motion_planner.h"
#include "tests/motion/path_game_fixture.h"

namespace {

class PlannerTest : public PathGameTest {
  protected:
    void SetUp() override {
        PathGameTest::SetUp();
        walker = I(WALKER);
        self = walker;
    }
    void Place(float x, float y) {
        walker->SetPosition(x, y);
        walker->SetDirection(0);
    }
    // A new open path holding one point, to see whether a call rewrote it.
    int32_t MarkedPath() {
        const int32_t p = Call("path_add")->v32;
        Call("path_add_point", p, -1, -1, 7);
        return p;
    }
    CInstance* walker = nullptr;
};

TEST_F(PlannerTest, PointDirectionsAreCountedAntiClockwiseOnTheScreen) {
    struct Case {
        float x, y, direction;
    };
    for (Case c : {Case{10, 0, 0},
                   {0, -10, 90},
                   {-10, 0, 180},
                   {0, 10, 270},
                   {0, 0, 0},
                   {10, -10, 45},
                   {10, 10, 315}}) {
        EXPECT_NEAR(Motion_PointDirection(0, 0, c.x, c.y), c.direction, 1e-4) << c.x << " " << c.y;
    }
}

TEST_F(PlannerTest, LinearStepsMoveOnlyWhereFree) {
    Place(20, 20);
    EXPECT_EQ(Number("mp_linear_step", 60, 50, 10, 0), 0);
    EXPECT_FLOAT_EQ(walker->x, 28);
    EXPECT_FLOAT_EQ(walker->y, 26);
    EXPECT_NEAR(walker->direction, 360 - 36.8699, 1e-3);
    // The goal within reach but blocked: true, and no move.
    Place(90, 20);
    EXPECT_EQ(Number("mp_linear_step", 95, 20, 6, 0), 1);
    EXPECT_EQ(walker->x, 90);
    EXPECT_EQ(Number("mp_linear_step", 90, 20, 6, 0), 1);
    // The post stops only those who name it, or every instance.
    Place(186, 100);
    EXPECT_EQ(Number("mp_linear_step", 300, 100, 10, 0), 0);
    EXPECT_EQ(walker->x, 196);
    Place(186, 100);
    EXPECT_EQ(Number("mp_linear_step", 300, 100, 10, 1), 0);
    EXPECT_EQ(walker->x, 186);
    EXPECT_EQ(Number("mp_linear_step_object", 300, 100, 10, OBJ_POST), 0);
    EXPECT_EQ(walker->x, 186);
    EXPECT_EQ(Number("mp_linear_step_object", 300, 100, 10, OBJ_WALL), 0);
    EXPECT_EQ(walker->x, 196);
}

TEST_F(PlannerTest, LinearPathsStopBeforeAWallAndLeaveTheInstance) {
    Place(20, 20);
    walker->SetDirection(123);
    const int32_t p = MarkedPath();
    EXPECT_EQ(Number("mp_linear_path", p, 200, 20, 10, 0), 0);
    EXPECT_EQ(walker->x, 20);
    EXPECT_EQ(walker->direction, 123);
    ASSERT_EQ(Number("path_get_number", p), 8); // 20, 30, ... 90
    EXPECT_EQ(Number("path_get_point_x", p, 7), 90);
    EXPECT_EQ(Number("path_get_closed", p), 0);
    EXPECT_EQ(Number("path_get_point_speed", p, 3), 100);

    // Around nothing: every step, then the goal itself.
    EXPECT_EQ(Number("mp_linear_path", p, 20, 45, 10, 1), 1);
    ASSERT_EQ(Number("path_get_number", p), 4); // 20, 30, 40, 45
    EXPECT_EQ(Number("path_get_point_y", p, 3), 45);
    EXPECT_EQ(Number("mp_linear_path_object", p, 300, 100, 10, OBJ_WALL), 0);
    EXPECT_EQ(Number("path_get_number", p), 8); // (20, 20) ... up to the wall's reach

    // A missing path raises; a step of 0 answers 0 with the path untouched.
    Call("mp_linear_path", 1, 200, 20, 10, 0);
    EXPECT_EQ(TakeError(), "Trying to assign to a non-existing path.");
    const int32_t q = MarkedPath();
    EXPECT_EQ(Number("mp_linear_path", q, 200, 20, 0, 0), 0);
    EXPECT_EQ(Number("path_get_point_speed", q, 0), 7);
}

TEST_F(PlannerTest, PotentialStepsTurnWithinTheirLimits) {
    // The goal ahead is blocked in every direction within 30 degrees: a turn on the spot.
    Place(85, 50);
    EXPECT_EQ(Number("mp_potential_step", 200, 50, 5, 0), 0);
    EXPECT_EQ(walker->x, 85);
    EXPECT_EQ(walker->direction, 30);
    // Free ahead: a step towards the goal.
    Place(60, 130);
    EXPECT_EQ(Number("mp_potential_step", 200, 130, 5, 0), 0);
    EXPECT_FLOAT_EQ(walker->x, 65);
    EXPECT_FLOAT_EQ(walker->y, 130);
    // Within one step: onto the goal when free, true either way.
    EXPECT_EQ(Number("mp_potential_step", 68, 131, 5, 0), 1);
    EXPECT_EQ(walker->x, 68);
    Place(90, 20);
    EXPECT_EQ(Number("mp_potential_step_object", 95, 20, 6, OBJ_WALL), 1);
    EXPECT_EQ(walker->x, 90);

    // Without the turn on the spot nothing changes; the numbers are raised to at least 1.
    Call("mp_potential_settings", 0, 0, 0, 0);
    const PotentialSettings& s = Motion_GetPotentialSettings();
    EXPECT_EQ(s.maxRotation, 1);
    EXPECT_EQ(s.rotationStep, 1);
    EXPECT_EQ(s.lookAhead, 1);
    EXPECT_FALSE(s.onSpot);
    Call("mp_potential_settings", 30, 10, 3, 0);
    Place(85, 50);
    EXPECT_EQ(Number("mp_potential_step", 200, 50, 5, 0), 0);
    EXPECT_EQ(walker->direction, 0);
    EXPECT_EQ(walker->x, 85);
}

TEST_F(PlannerTest, PotentialPathsGoAroundTheirObstacle) {
    Place(150, 103);
    const int32_t p = MarkedPath();
    ASSERT_EQ(Number("mp_potential_path_object", p, 260, 103, 4, 2, OBJ_POST), 1);
    EXPECT_EQ(walker->x, 150);
    EXPECT_EQ(walker->y, 103);
    const int32_t n = int32_t(Number("path_get_number", p));
    ASSERT_GT(n, 2);
    EXPECT_EQ(Number("path_get_point_x", p, 0), 150);
    EXPECT_EQ(Number("path_get_point_x", p, n - 1), 260);
    const double length = Number("path_get_length", p);
    EXPECT_GT(length, 110);
    EXPECT_LE(length, 220);
    // No point meets the post, and none is more than a step from the one before.
    for (int32_t i = 1; i < n; ++i) {
        const double x = Number("path_get_point_x", p, i);
        const double y = Number("path_get_point_y", p, i);
        EXPECT_EQ(Number("place_meeting", x, y, OBJ_POST), 0) << i;
        const double d = std::hypot(x - Number("path_get_point_x", p, i - 1),
                                    y - Number("path_get_point_y", p, i - 1));
        EXPECT_LE(d, 4.0001) << i;
    }

    // Boxed in without the turn on the spot: a hundred attempts without progress, then false.
    Call("mp_potential_settings", 30, 10, 3, 0);
    Place(85, 50);
    EXPECT_EQ(Number("mp_potential_path", p, 200, 50, 5, 4, 0), 0);
    ASSERT_EQ(Number("path_get_number", p), 102);
    EXPECT_EQ(Number("path_get_point_x", p, 101), 85);
    EXPECT_EQ(Number("path_get_length", p), 0);

    // A factor below 1 answers at once.
    const int32_t q = MarkedPath();
    EXPECT_EQ(Number("mp_potential_path", q, 200, 50, 5, 0.5, 0), 0);
    EXPECT_EQ(Number("path_get_point_speed", q, 0), 7);
    Call("mp_potential_path", 1, 200, 50, 5, 2, 0);
    EXPECT_EQ(TakeError(), "Trying to assign to a non-existing path.");
}

TEST_F(PlannerTest, SteppingNeedsAnInstance) {
    self = nullptr;
    Call("mp_linear_step", 1, 1, 1, 0);
    EXPECT_EQ(TakeError(), "current self is not an instance");
    Call("path_start", 0, 1, 0, 0);
    EXPECT_EQ(TakeError(), "path_start :: function cannot be called from outside the scope of an "
                           "instance");
    Call("path_end");
    EXPECT_EQ(TakeError(), "path_end :: function cannot be called from outside the scope of an "
                           "instance");
}

} // namespace
