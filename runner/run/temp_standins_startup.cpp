// Temporary definitions of the frame, game-flow and run-state calls until their modules land.
#include "runner/run/frame_tick.h"
#include "runner/run/game_flow.h"
#include "runner/run/run_state.h"

void Run_InitGame() {}
void Run_SwitchRoom(int32_t) {}
void Room_Start(int32_t, bool) {}
void Room_End(bool) {}
void Run_EndGame() {}
void Game_Prepare() {}

// Stops the game after a few frames, or when the game asked to end or quit.
bool Run_HandleRoomChange() {
    static int32_t frames = 0;
    if (++frames < 3 && PendingRoom != PENDING_ROOM_END_GAME && PendingRoom != PENDING_ROOM_QUIT)
        return false;
    frames = 0;
    Run_GameRunning = false;
    return true;
}
