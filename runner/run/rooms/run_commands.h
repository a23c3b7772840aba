// The commands that request a room change or the end of the game, and the run state's
// defaults at start-up and its release at shut-down.
#pragma once

#include <cstdint>

// Requests the room (room_goto, room_restart). Refused while the game is ending or quitting; a
// room that does not exist is reported, and becomes the quit request when the report returns.
void Command_GotoRoom(int32_t index);
// The room after the current one in the room order; from the last room an error.
void Command_GotoNextRoom();
// The room before the current one in the room order; from the first room an error.
void Command_GotoPreviousRoom();
// Requests a restart of the game.
void Command_RestartGame();
// Runs the game-end scripts (once per game) and requests the end of the game.
void Command_EndGame();

// The run state's defaults, before the data file is read.
void Run_InitState();
// Frees the run state at shut-down.
void Run_FreeState();
