// The rollback frame values and the managed-creation guard.
#include "runner/net/rollback_frame.h"

RollbackFrameValues Rollback_FrameValues;
int32_t Rollback_ManagedCreationForbid = 0;
const char* Rollback_PhaseText = "No error";
