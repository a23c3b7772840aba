// The room table: room definitions by index with their names, the room order from the game
// header, and the current room index.
#pragma once

#include <cstdint>
#include <vector>

class CRoom;
class CWadChunk;

// The index of the room being run, -1 before the first room.
extern int32_t g_CurrentRoomIndex;
// The last tile id, seeded from the game header.
extern int32_t g_LastTileId;

// Empties the table, the names and the room order (before the chunks are read).
void Room_Init();
// Reads the room order from the game header; where it lies depends on the bytecode version.
void Room_LoadOrder(const CWadChunk& header, int32_t bytecodeVersion);
// The ROOM chunk reader; a malformed chunk ends the load.
void Room_Load(const CWadChunk& chunk);
bool Room_Prepare();

// The definition, or null when out of range or empty.
CRoom* Room_Data(int32_t index);
bool Room_Exists(int32_t index);
// The table's size.
int32_t Room_Number();
// The room's name, or "<undefined>" when the room does not exist.
const char* Room_GetName(int32_t index);
// The first existing room of that exact name, or -1.
int32_t Room_Find(const char* name);
std::vector<int32_t> Room_GetAllIds();

// The room order: first and last entries (-1 when empty), and the neighbours of a room.
const std::vector<int32_t>& Room_Order();
int32_t Room_First();
int32_t Room_Last();
int32_t Room_Next(int32_t room);
int32_t Room_Previous(int32_t room);

// room_add, room_duplicate and room_assign.
int32_t Room_Add();
int32_t Room_Duplicate(int32_t index);
bool Room_Assign(int32_t target, int32_t source);

// Shut-down: every live room and definition, the order and the names.
void Room_FreeAll();
