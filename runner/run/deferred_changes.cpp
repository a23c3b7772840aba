// The deferred-change lists and the removal of a freed instance from them.
#include "runner/run/deferred_changes.h"

#include "runner/core/pointer_list.h"
#include "runner/run/room.h"

// Keeps the pending activation, object-change and depth-change lists as function-local statics,
// each built on first use and shared by its callers. Run_RemoveFromPendingLists goes through all
// three for one instance. Event passes take Run_EventStamp and leave it one higher, then leave out
// instances whose createdPass is above the stamp they took.
int64_t Run_EventStamp = 0;
bool Run_ActiveListChanged = false;
bool Run_DeactivatedListChanged = false;

namespace {

// Removes every occurrence, keeping the order of the other entries.
void RemoveAll(PointerList& list, void* p) {
    int32_t kept = 0;
    // Survivors slide down over the gaps: A, X, B, X without X becomes A, B and kept ends at 2. As
    // kept never passes i, no unread entry is overwritten.
    for (int32_t i = 0; i < list.count; ++i)
        if (list.items[i] != p) list.items[kept++] = list.items[i];
    list.count = kept;
}

} // namespace

PointerList& Run_ActivationList() {
    static PointerList list;
    return list;
}

PointerList& Run_ObjectChangeList() {
    static PointerList list;
    return list;
}

PointerList& Run_DepthChangeList() {
    static PointerList list;
    return list;
}

void Run_MarkInstanceListsChanged() {
    Run_ActiveListChanged = true;
    Run_DeactivatedListChanged = true;
}

void Run_RemoveFromPendingLists(CInstance* instance) {
    PointerList& activation = Run_ActivationList();
    if (activation.count > 0) {
        RemoveAll(activation, instance);
        if (Run_CurrentRoom) Run_CurrentRoom->UnlinkInstance(instance);
    }
    RemoveAll(Run_DepthChangeList(), instance);
    RemoveAll(Run_ObjectChangeList(), instance);
}
