// The mouse pick of the paused game: a new click names the first live instance under the mouse.
#include "runner/core/instances/instance.h"
#include "runner/core/system/rollback_flags.h"
#include "runner/debug/link/debug_link.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/input/io_state.h"
#include "runner/run/collision/collision_tree.h"
#include "runner/run/objects/instance_commands.h"
#include "runner/run/rooms/game_flow.h"
#include "runner/run/rooms/room.h"
#include "tests/run/collision/collision_queries_game.h"
#include "tests/run/rooms/room_test_fixture.h"
#include "tests/support/game_load.h"

#include <gtest/gtest.h>

namespace {

constexpr int32_t OBJ_OTHER = 3;

class DebugPickTest : public RoomGameTest {
  protected:
    void SetUp() override {
        RoomGameTest::SetUp();
        ASSERT_TRUE(TestGame_Load(CollisionQueriesGame_Build(), TestGame_FillWithoutCode));
        Run_InitGame();
        ASSERT_NE(Run_CurrentRoom, nullptr);
    }
    void TearDown() override {
        g_IOState = InputState{};
        g_DebugLink = DebugLinkState{};
        Rollback_GameRunning = false;
        RoomGameTest::TearDown();
        Sprite_FreeAll();
        CollisionTree_Reset();
        g_CollisionTree = CollisionTreeState{};
    }
    // The button of pointer device 0 pressed (or released) at the window point.
    static void Mouse(int32_t x, int32_t y, bool held) {
        g_IOState.deviceX[0] = x;
        g_IOState.deviceY[0] = y;
        g_IOState.buttonHeld[0][0] = held ? 1 : 0;
        Debug_PickInstanceUnderMouse();
    }
};

TEST_F(DebugPickTest, AClickPicksTheFirstLiveInstanceInListOrder) {
    // 8 x 8 blocks: the first covers 10 to 17, the second 14 to 21, the dead one 40 to 47.
    CInstance* first = Command_CreateInstanceDepth(OBJ_OTHER, 10, 10, 0, nullptr, nullptr);
    CInstance* second = Command_CreateInstanceDepth(OBJ_OTHER, 14, 14, 0, nullptr, nullptr);
    CInstance* dead = Command_CreateInstanceDepth(OBJ_OTHER, 40, 40, 0, nullptr, nullptr);
    dead->SetDead(true);
    struct Case {
        int32_t x, y;
        int32_t picked;
    };
    const Case cases[] = {{15, 15, first->id}, {20, 20, second->id}, {42, 42, -1}, {100, 5, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        g_DebugLink.pickedInstance = -7;
        Mouse(c.x, c.y, true);
        EXPECT_EQ(g_DebugLink.pickedInstance, c.picked);
        Mouse(c.x, c.y, false);
    }
    // A button still held picks nothing new.
    Mouse(15, 15, true);
    g_DebugLink.pickedInstance = -7;
    Mouse(20, 20, true);
    EXPECT_EQ(g_DebugLink.pickedInstance, -7);
}

} // namespace
