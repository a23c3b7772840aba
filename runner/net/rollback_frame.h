// The rollback session's frame values and creation guard that instance creation, destruction
// and the dead-instance sweep read. Without a rollback game they stay at their start values.
#pragma once

#include <cstdint>

struct RollbackFrameValues {
    // Managed instances whose deferred destruction is stamped below this are finished.
    int64_t confirmedFrame = -1;
    int64_t stepStamp = -1;
};

extern RollbackFrameValues Rollback_FrameValues;
// Above 0 during draw and destroy events and before the rollback start event.
extern int32_t Rollback_ManagedCreationForbid;
// The phase text shown in the managed-object errors.
extern const char* Rollback_PhaseText;
