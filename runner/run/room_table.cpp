// The room table; it stays empty until the room chunk is read.
#include "runner/run/room_table.h"

int32_t g_CurrentRoomIndex = -1;

const char* Room_GetName(int32_t) {
    return "<undefined>";
}
