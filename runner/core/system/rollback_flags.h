// Runner-wide flags of the rollback multiplayer session that other subsystems read.
#pragma once

#include <cstdint>

// While set, scripts may not reseed the random generator.
extern bool RandomSeedReadOnly;
// Set while a rollback game runs.
extern bool Rollback_GameRunning;

// What the variable write guard reads besides the running flag: a count that is above 0 while
// managed objects are read-only, and the rollback layer's last error text.
struct RollbackWriteGuard {
    int32_t readOnlyCount = 0;
    const char* lastError = "No error";
};
extern RollbackWriteGuard Rollback_WriteGuardState;
