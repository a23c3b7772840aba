// Raising and lowering the managed-change lock: the creation guard and the variable write
// guard count together and show one reason.
#include "runner/rollback/managed_lock.h"

#include <cstdio>

#include "runner/core/system/rollback_flags.h"
#include "runner/net/rollback_frame.h"

namespace {

char g_reason[64] = "No error";

} // namespace

void Rollback_LockManaged(const char* reason) {
    std::snprintf(g_reason, sizeof g_reason, "%s", reason);
    ++Rollback_ManagedCreationForbid;
    ++Rollback_WriteGuardState.readOnlyCount;
    Rollback_PhaseText = g_reason;
    Rollback_WriteGuardState.lastError = g_reason;
}

void Rollback_UnlockManaged() {
    if (Rollback_ManagedCreationForbid > 0) --Rollback_ManagedCreationForbid;
    if (Rollback_WriteGuardState.readOnlyCount > 0) --Rollback_WriteGuardState.readOnlyCount;
}
