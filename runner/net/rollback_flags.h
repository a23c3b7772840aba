// Runner-wide flags of the rollback multiplayer session that other subsystems read.
#pragma once

#include <cstdint>

// While set, scripts may not reseed the random generator.
extern bool RandomSeedReadOnly;

// What the variable write guard reads: whether a rollback game runs, a count that is above 0
// while managed objects are read-only, and the rollback layer's last error text.
struct RollbackWriteGuard {
    bool gameRunning = false;
    int32_t readOnlyCount = 0;
    const char* lastError = "No error";
};
extern RollbackWriteGuard Rollback_WriteGuardState;
