// Instances following the file's paths frame by frame through the update pass, with each end
// action, relative and absolute starts, and path_end.
#include "runner/core/instances/instance_path_state.h"
#include "runner/run/frame/frame.h"
#include "tests/motion/path_game_fixture.h"

namespace {

enum Paths { SQUARE = 0, HOOK = 4 };
enum Actions { STOP, RESTART, CONTINUE, REVERSE };

class PathFollowTest : public PathGameTest {
  protected:
    void SetUp() override {
        PathGameTest::SetUp();
        walker = I(WALKER);
        self = walker;
    }
    void Frames(int32_t n) {
        for (int32_t k = 0; k < n; ++k)
            Run_Update();
    }
    CInstance* walker = nullptr;
};

TEST_F(PathFollowTest, EndActionsFromStartToEnd) {
    // The square is 400 long and closed, the hook 120 long and open; each frame moves 10.
    struct Case {
        const char* what;
        int32_t path;
        double speed;
        int32_t action;
        bool absolute;
        int32_t frames;
        float x, y;
        int32_t index; // path index afterwards
    };
    const Case cases[] = {
        {"stop midway", SQUARE, 10, STOP, false, 15, 120, 70, SQUARE},
        {"stop at the end", SQUARE, 10, STOP, false, 45, 20, 20, -1},
        {"restart", SQUARE, 10, RESTART, false, 45, 70, 20, SQUARE},
        {"reverse", SQUARE, 10, REVERSE, false, 45, 20, 70, SQUARE},
        {"reverse from the end", SQUARE, -10, REVERSE, false, 45, 70, 20, SQUARE},
        {"continue", HOOK, 10, CONTINUE, false, 15, 130, 60, HOOK},
        {"continue backwards", HOOK, -10, CONTINUE, false, 15, 20, -10, HOOK},
        {"absolute", HOOK, 10, STOP, true, 5, 50, 0, HOOK},
        {"absolute to the end", HOOK, 10, STOP, true, 20, 80, 40, -1},
        {"absolute backwards", HOOK, -10, STOP, true, 2, 80, 20, HOOK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        walker->SetPosition(20, 20);
        Call("path_start", Ref(kPathTag, c.path), c.speed, c.action, c.absolute ? 1 : 0);
        ASSERT_EQ(TakeError(), "");
        Frames(c.frames);
        EXPECT_NEAR(walker->x, c.x, 1e-3);
        EXPECT_NEAR(walker->y, c.y, 1e-3);
        EXPECT_EQ(walker->pathState->pathIndex, c.index);
        // The path moves the instance itself: no speed is left over.
        EXPECT_EQ(walker->speed, 0);
        EXPECT_EQ(walker->hspeed, 0);
        Call("path_end");
    }
}

TEST_F(PathFollowTest, DirectionShowsTheTravelAndPathEndStops) {
    walker->SetPosition(20, 20);
    Call("path_start", SQUARE, 10, RESTART, 0);
    Frames(12); // down the right side
    EXPECT_EQ(walker->direction, 270);
    EXPECT_NEAR(walker->x, 120, 1e-3);
    Call("path_end");
    EXPECT_EQ(walker->pathState->pathIndex, -1);
    Frames(3);
    EXPECT_NEAR(walker->x, 120, 1e-3);
    EXPECT_NEAR(walker->y, 40, 1e-3);

    // A missing or empty slot leaves no path; a bad handle raises.
    Call("path_start", 1, 10, STOP, 0);
    EXPECT_EQ(walker->pathState->pathIndex, -1);
    Call("path_start", 3, 10, STOP, 0); // one point: no length
    EXPECT_EQ(walker->pathState->pathIndex, -1);
    Call("path_start", 9, 10, STOP, 0);
    EXPECT_EQ(TakeError(),
              "path_start argument 1 invalid reference to (path) - requested 9 max is 5");
}

} // namespace
