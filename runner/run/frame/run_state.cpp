// Run state globals.
#include "runner/run/frame/run_state.h"

int32_t PendingRoom = PENDING_ROOM_NONE;
RunState g_RunState;
