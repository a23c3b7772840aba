// The room-definition built-ins, sleep and the scheduler resolution.
#pragma once

// Adds their rows to the built-in table.
void RoomBuiltins_AddRows();
