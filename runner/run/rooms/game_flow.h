// How the game begins, moves from room to room and ends: the first room, the room change
// after each frame, restart and game end, and the live rooms kept between visits.
#pragma once

#include <cstdint>
#include <vector>

class CRoom;

// Starts the game and enters the first room.
void Run_InitGame();
// Acts on the pending room after a frame; true when the game stops running.
bool Run_HandleRoomChange();
void Run_SwitchRoom(int32_t room);
void Room_Start(int32_t room, bool first);
void Room_End(bool gameEnd);
// After the main loop, and for a restart.
void Run_EndGame();
// The game-preparation step of loading.
void Game_Prepare();

// The live room kept for a room index (entered and persistent, or current), or null.
CRoom* Run_LiveRoom(int32_t index);
// The run-time rooms table's size.
int32_t Run_LiveRoomCount();
// Clears and deletes every live room and empties the table; no room is current.
void Run_FreeLiveRooms();
// A saved game's rooms become the table, which takes them over; the rooms it held must have
// been freed.
void Run_ReplaceLiveRooms(std::vector<CRoom*> rooms);
