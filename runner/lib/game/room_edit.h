// The built-ins that edit room definitions while the game runs.
#pragma once

// Adds the row of room_assign.
void RoomEdit_AddRows();
