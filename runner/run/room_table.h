// The room table and the current room.
#pragma once

#include <cstdint>

// The index of the room being run, -1 before the first room.
extern int32_t g_CurrentRoomIndex;

// The room's name, or "<undefined>" when the room does not exist.
const char* Room_GetName(int32_t index);
// True when the index names a room of the table.
bool Room_Exists(int32_t index);
// The first and last entries of the room order; -1 when it is empty.
int32_t Room_First();
int32_t Room_Last();
// The entry after (before) the room in the room order; -1 with fewer than two entries.
int32_t Room_Next(int32_t room);
int32_t Room_Previous(int32_t room);
