// A room's record in a saved game: views whose positions lie beyond the 32-bit integers, as a
// script's view writes leave them, are saved at the integers' ends.
#include "runner/data/buffers/buffer.h"
#include "runner/run/frame/run_state.h"
#include "runner/run/rooms/game_flow.h"
#include "runner/run/rooms/room.h"
#include "runner/run/saves/room_save_state.h"
#include "tests/run/rooms/room_test_fixture.h"

#include <cmath>

namespace {

using RoomSaveStateTest = RoomGameTest;

TEST_F(RoomSaveStateTest, ViewsBeyondTheIntegersAreSavedAtTheirEnds) {
    Load({2});
    Run_InitGame();
    CView& view = Run_CurrentRoom->views[0];
    view.viewX = 3e9f;
    view.viewY = -3e9f;
    view.viewWidth = std::nanf("");
    Buffer_Standard buffer;
    Run_CurrentRoom->SaveState(&buffer);
    buffer.Seek(0, 0);
    RoomSaveRecord record;
    ASSERT_TRUE(Room_ReadState(&buffer, &record));
    EXPECT_EQ(record.views[0].viewX, 2147483647.0f);
    EXPECT_EQ(record.views[0].viewY, -2147483648.0f);
    EXPECT_EQ(record.views[0].viewWidth, 0.0f);
    EXPECT_EQ(record.views[0].viewHeight, 480.0f);
}

} // namespace
