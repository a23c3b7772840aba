// The built-ins that change rooms and end or restart the game.
#pragma once

#include <cstdint>

struct RValue;

// Adds the rows of room_goto, room_goto_next, room_goto_previous, room_restart, game_restart and
// game_end.
void RoomGoto_AddRows();
// The compiled game's direct entry of game_end.
void Script_GameEnd(int32_t argc, RValue* args);
