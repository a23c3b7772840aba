// The room table and the current room.
#pragma once

#include <cstdint>

// The index of the room being run, -1 before the first room.
extern int32_t g_CurrentRoomIndex;

// The room's name, or "<undefined>" when the room does not exist.
const char* Room_GetName(int32_t index);
