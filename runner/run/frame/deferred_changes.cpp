// The deferred-change lists, applying them between stages, and the removal of a freed instance
// from them.
#include "runner/run/frame/deferred_changes.h"

#include <cstddef>

#include "runner/audio/front/audio_frame.h"
#include "runner/core/instances/instance.h"
#include "runner/core/util/pointer_list.h"
#include "runner/layer/layers/layer_depth.h"
#include "runner/particles/particles.h"
#include "runner/run/frame/frame.h"
#include "runner/run/profiler/profiler.h"
#include "runner/run/rooms/room.h"

int64_t Run_EventStamp = 0;
bool Run_ActiveListChanged = false;
bool Run_DeactivatedListChanged = false;

namespace {

// Removes every occurrence, keeping the order of the other entries.
void RemoveAll(PointerList& list, void* p) {
    // Compacts in place: removing A from A, B, A, C moves B and C to the front and leaves a count
    // of 2. Removing an absent entry changes nothing.
    int32_t kept = 0;
    for (int32_t i = 0; i < list.count; ++i)
        if (list.items[i] != p) list.items[kept++] = list.items[i];
    list.count = kept;
}

} // namespace

// Built on first use, so other files can call it even during static initialisation; each call
// returns the same list.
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

std::vector<int32_t>& Run_ParticleDepthList() {
    static std::vector<int32_t> list;
    return list;
}

void Run_ApplyDeferredChanges() {
    const ProfilerScope marker(PROFILER_RUNNER, PROFILE_UPDATE_ACTIVE_LISTS);
    PointerList& activation = Run_ActivationList();
    if (activation.count > 0) {
        if (Run_CurrentRoom) Run_CurrentRoom->ActivatePending();
        // Cleared even without a current room, so such requests are dropped and not kept for the
        // next room.
        activation.count = 0;
    }
    // Each list's count is read again after every entry: entries added meanwhile apply too.
    PointerList& objects = Run_ObjectChangeList();
    for (int32_t k = 0; k < objects.count; ++k) {
        auto* instance = static_cast<CInstance*>(objects.items[k]);
        instance->CommitObjectChange();
        // Cleared only after the change is committed, so the instance counts as pending while the
        // commit runs.
        instance->SetObjectChangePending(false);
    }
    objects.count = 0;
    PointerList& depths = Run_DepthChangeList();
    for (int32_t k = 0; k < depths.count; ++k)
        Layer_ApplyDepthChange(Run_CurrentRoom, static_cast<CInstance*>(depths.items[k]));
    depths.count = 0;
    std::vector<int32_t>& particles = Run_ParticleDepthList();
    // Goes by index because an entry added during the loop may move the vector's storage, which
    // would break an iterator.
    for (size_t k = 0; k < particles.size(); ++k)
        Particles_ApplyDepthChange(particles[k]);
    particles.clear();
    // Runs on each call, even when all the lists were empty.
    Audio_ApplyQueued();
}

void Run_MarkInstanceListsChanged() {
    Run_ActiveListChanged = true;
    Run_DeactivatedListChanged = true;
}

// Must run before the instance's memory goes, or the lists would keep a dangling pointer that the
// next Run_ApplyDeferredChanges follows.
void Run_RemoveFromPendingLists(CInstance* instance) {
    PointerList& activation = Run_ActivationList();
    if (activation.count > 0) {
        RemoveAll(activation, instance);
        if (Run_CurrentRoom) Run_CurrentRoom->UnlinkInstance(instance);
    }
    RemoveAll(Run_DepthChangeList(), instance);
    RemoveAll(Run_ObjectChangeList(), instance);
}
