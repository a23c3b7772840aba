// Game start, room change and game end.
#pragma once

#include <cstdint>

void Run_InitGame();
// Performs the pending room change; false when the game stops.
bool Run_HandleRoomChange();
void Run_SwitchRoom(int32_t room);
void Room_Start(int32_t room, bool first);
void Room_End(bool gameEnd);
void Run_EndGame();
void Game_Prepare();
