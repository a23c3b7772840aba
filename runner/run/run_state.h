// Run state shared by the frame, the room commands and the error display.
#pragma once

#include <cstdint>

// The room-change request: -1 none, 0 and above a room index, -100 end the game,
// -200 restart, -300 load the queued saved game, -400 quit.
extern int32_t PendingRoom;

constexpr int32_t PENDING_ROOM_NONE = -1;
constexpr int32_t PENDING_ROOM_END_GAME = -100;
constexpr int32_t PENDING_ROOM_RESTART = -200;
constexpr int32_t PENDING_ROOM_LOAD_GAME = -300;
constexpr int32_t PENDING_ROOM_QUIT = -400;
