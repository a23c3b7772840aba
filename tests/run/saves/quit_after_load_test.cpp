// Quitting with rooms that a saved game brought back: the runner's shut-down frees the instances
// those rooms hold (rm_kept's stay out of their object's lists while another room runs) with
// their objects still there. The shut-down runs in a child process, which must end cleanly.
#include <cstdlib>

#include "runner/core/gc/gc.h"
#include "runner/data/buffers/buffer.h"
#include "runner/data/buffers/buffer_table.h"
#include "runner/run/frame/run_state.h"
#include "runner/run/rooms/game_flow.h"
#include "runner/run/rooms/room.h"
#include "runner/run/saves/saved_game.h"
#include "runner/run/startup/runner_entry.h"
#include "tests/run/rooms/room_test_fixture.h"

namespace {

class QuitAfterLoadTest : public RoomGameTest {};

void GoTo(int32_t room) {
    PendingRoom = room;
    Run_HandleRoomChange();
}

TEST_F(QuitAfterLoadTest, ShutDownFreesTheLoadedRoomsInstancesBeforeTheirObjects) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Load({0, 1, 2});
    Run_InitGame();
    GoTo(1);
    GoTo(0);
    ASSERT_NE(Run_LiveRoom(1), nullptr);
    const int32_t saved = Buffer_Create(1, BUFFER_GROW, 1);
    ASSERT_TRUE(Game_SaveToBuffer(saved));
    const IBuffer* bytes = Buffer_Get(saved);
    const int32_t loaded = Buffer_Create(bytes->usedSize, BUFFER_FIXED, 1);
    Buffer_Get(loaded)->WriteBytes(bytes->data, 1, bytes->usedSize);
    ASSERT_TRUE(Game_QueueLoadBuffer(loaded));
    ASSERT_TRUE(Game_ApplyQueuedLoad());
    Buffer_Delete(saved);
    Buffer_Delete(loaded);
    EXPECT_EXIT(
        {
            GC_SetEnabled(true);
            Runner_Shutdown();
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
