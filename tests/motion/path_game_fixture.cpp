// The path game fixture.
#include "tests/motion/path_game_fixture.h"

#include "runner/core/gc/gc.h"
#include "runner/core/instances/instance_id_map.h"
#include "runner/data/ds/ds_functions.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/motion/paths/motion_grid.h"
#include "runner/motion/paths/motion_path.h"
#include "runner/motion/paths/motion_planner.h"
#include "runner/run/objects/object_lists.h"
#include "runner/run/rooms/game_flow.h"
#include "runner/run/rooms/room.h"
#include "runner/run/rooms/room_table.h"
#include "tests/motion/path_game.h"
#include "tests/support/game_load.h"

// Loads the path game and starts its first room before a test, then undoes it afterwards. The
// tables are process-wide, so state left behind would reach the next test.
void PathGameTest::SetUp() {
    LibTest::SetUp();
    GC_SetEnabled(false);
    ASSERT_TRUE(TestGame_Load(PathGame_Build(), TestGame_FillWithoutCode));
    ObjectLists_Build(0);
    Room_Start(0, false);
    console.text.clear();
}

void PathGameTest::TearDown() {
    // Dropped before the rooms are freed, as a test may have pointed it at one of their instances.
    self = nullptr;
    // Planner settings outlive a test too, so they are put back here.
    Motion_PotentialSettings(30, 10, 3, true);
    Grid_FreeAll();
    Path_FreeAll();
    TestGame_FreeRooms();
    DS_FreeAll();
    TestGame_Unload();
    Sprite_FreeAll();
    GC_SetEnabled(true);
    LibTest::TearDown();
}

CInstance* PathGameTest::I(int32_t id) {
    return Instance_FindById(id);
}
