// Activation and deactivation of an instance: the flag, the activation list and the room's
// instance-list change markers.
#include "runner/core/instances/instance.h"
#include "runner/core/util/pointer_list.h"
#include "runner/run/collision/collision_tree.h"
#include "runner/run/frame/deferred_changes.h"

void CInstance::SetDeactivated(bool on) {
    uint32_t before = instanceFlags;
    if (!on && IsDeactivated()) CollisionTree_MarkDirty(this);
    SetFlag(INSTANCE_FLAG_DEACTIVATED, on);
    if (instanceFlags != before) Run_MarkInstanceListsChanged();
}

void CInstance::Activate() {
    uint32_t before = instanceFlags;
    if (IsInDeactivatedList()) Run_ActivationList().AddOnce(this);
    if (IsDeactivated()) CollisionTree_MarkDirty(this);
    SetFlag(INSTANCE_FLAG_DEACTIVATED, false);
    if (instanceFlags != before) Run_MarkInstanceListsChanged();
}

void CInstance::Deactivate() {
    uint32_t before = instanceFlags;
    if (!IsInDeactivatedList()) Run_ActivationList().AddOnce(this);
    SetFlag(INSTANCE_FLAG_DEACTIVATED, true);
    if (instanceFlags != before) Run_MarkInstanceListsChanged();
}
