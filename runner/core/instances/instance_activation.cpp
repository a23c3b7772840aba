// Activation and deactivation of an instance: the flag, the activation list and the room's
// instance-list change markers.
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_room.h"
#include "runner/core/util/pointer_list.h"

void CInstance::SetDeactivated(bool on) {
    uint32_t before = instanceFlags;
    // Reported before the flag is cleared, and only when a deactivated instance comes back; a call
    // that leaves the flag as it was also skips the list-change signal below.
    if (!on && IsDeactivated()) g_InstanceRoom.boundsChanged(this);
    SetFlag(INSTANCE_FLAG_DEACTIVATED, on);
    if (instanceFlags != before) g_InstanceRoom.instanceListsChanged();
}

void CInstance::Activate() {
    uint32_t before = instanceFlags;
    // Queued only if the instance already sits in the deactivated list. Deactivate queues on the
    // opposite test, so one deactivated and reactivated in between stays queued with its flag
    // clear.
    if (IsInDeactivatedList()) g_InstanceRoom.activationList().AddOnce(this);
    if (IsDeactivated()) g_InstanceRoom.boundsChanged(this);
    SetFlag(INSTANCE_FLAG_DEACTIVATED, false);
    if (instanceFlags != before) g_InstanceRoom.instanceListsChanged();
}

void CInstance::Deactivate() {
    uint32_t before = instanceFlags;
    if (!IsInDeactivatedList()) g_InstanceRoom.activationList().AddOnce(this);
    SetFlag(INSTANCE_FLAG_DEACTIVATED, true);
    if (instanceFlags != before) g_InstanceRoom.instanceListsChanged();
}
