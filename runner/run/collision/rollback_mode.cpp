// Switching rollback mode: the flag the collision tree and queries read, then a fresh tree.
#include "runner/run/collision/rollback_mode.h"

#include "runner/core/system/rollback_flags.h"
#include "runner/run/collision/collision_tree.h"

void Run_SetRollbackMode() {
    Rollback_GameRunning = true;
    CollisionTree_Rebuild(false);
}

void Run_ClearRollbackMode() {
    Rollback_GameRunning = false;
    CollisionTree_Rebuild(false);
}
