// The rollback session's runner-wide flags.
#include "runner/net/rollback_flags.h"

bool RandomSeedReadOnly = false;
bool Rollback_GameRunning = false;
RollbackWriteGuard Rollback_WriteGuardState;
