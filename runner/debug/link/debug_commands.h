// The tool's commands: execution control, breakpoints, and the replies they send.
#pragma once

#include <cstdint>

#include "runner/debug/link/debug_wire.h"

class vvSocket;

// Sets and clears breakpoints (command 9); an address that is not an instruction of a loaded
// code unit is refused. False when the frame is malformed.
bool Debug_SetBreakpoints(CDebugReader& request);
// Frees the kept breakpoint conditions once the table is empty.
void Debug_ForgetConditions();
// Whether the address starts an instruction of a loaded code unit's bytecode.
bool Debug_IsInstructionAddress(uint64_t address);
// Read requests (commands 1, 7, 8, 10-13, 16-19); false when the frame is malformed.
bool Debug_HandleRequest(uint32_t command, vvSocket* connection, CDebugReader& request);
// The game-data packet (command 2) and the debug file (command 21).
void Debug_SendGameData(vvSocket* connection);
void Debug_SendVVDebug(vvSocket* connection);
