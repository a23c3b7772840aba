// The run loop's deferred-change lists (activation, object change, depth change, particle
// depth; applied by Run_ApplyDeferredChanges in frame.h), the event stamp that keeps new instances out of
// the pass that made them, and the instance-list change markers.
#pragma once

#include <cstdint>
#include <vector>

class CInstance;
struct PointerList;

// Instances re-activated during a stage.
PointerList& Run_ActivationList();
// Instances whose object changed (instance_change), flagged 0x40000.
PointerList& Run_ObjectChangeList();
// Instances whose depth changed.
PointerList& Run_DepthChangeList();

// Particle-system indices whose depth changed.
std::vector<int32_t>& Run_ParticleDepthList();

// Read and incremented by every pass over instances; new instances record its value.
extern int64_t Run_EventStamp;

// Set when instances moved between the room's active and deactivated state.
extern bool Run_ActiveListChanged;
extern bool Run_DeactivatedListChanged;
void Run_MarkInstanceListsChanged();

// Takes a freed instance out of the deferred-change lists (and, while activations are
// pending, out of the current room's lists).
void Run_RemoveFromPendingLists(CInstance* instance);
