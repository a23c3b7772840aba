// Game start, room change and game end.
#pragma once

#include <cstdint>

// Starts the game and enters the first room.
void Run_InitGame();
// Acts on the pending room after a frame; true when the game stops running.
bool Run_HandleRoomChange();
void Run_SwitchRoom(int32_t room);
void Room_Start(int32_t room, bool first);
void Room_End(bool gameEnd);
// Ends the game: after the main loop, and for a restart.
void Run_EndGame();
// Prepares the game state before the first room.
void Game_Prepare();
