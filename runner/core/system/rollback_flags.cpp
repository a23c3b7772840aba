// The rollback session's runner-wide flags.
#include "runner/core/system/rollback_flags.h"

bool RandomSeedReadOnly = false;
bool Rollback_GameRunning = false;
RollbackWriteGuard Rollback_WriteGuardState;
