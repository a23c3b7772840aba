// room_get_info.
#pragma once

// Adds the row of room_get_info to the built-in table.
void RoomInfo_AddRows();
