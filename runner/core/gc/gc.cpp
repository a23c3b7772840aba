// Collector state and settings, the write barrier and the mark work list.
#include "runner/core/gc/gc.h"

#include "runner/core/gc/gc_array_thing.h"
#include "runner/core/gc/gc_generation.h"
#include "runner/core/gc/gc_internal.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/threads/main_thread.h"
#include "runner/core/values/rvalue_array.h"

// Holds the collector's shared state and keeps marking correct while script code goes on storing
// references between steps. The write barrier compares the generations of holder and stored
// object, fills the remembered sets, and queues objects the running collection could otherwise
// miss. Queued objects wait on one growing list, guarded by a flag and the current epoch against
// double entries. An object released outside the sweep must first leave both the sets and the
// list.
GCCollectorState g_GC;

int32_t GC_AllocationGeneration() {
    return g_GC.allocationGeneration;
}
void GC_SetAllocationGeneration(int32_t generation) {
    g_GC.allocationGeneration = generation;
}
bool GC_IsEnabled() {
    return g_GC.enabled;
}
void GC_SetEnabled(bool enabled) {
    g_GC.enabled = enabled;
}
uint32_t GC_CurrentEpoch() {
    return g_GC.currentEpoch;
}
void GC_SetTargetFrameTime(int64_t microseconds) {
    g_GC.targetFrameTime = microseconds < 0 ? 0 : microseconds;
}
int64_t GC_GetTargetFrameTime() {
    return g_GC.targetFrameTime;
}
void GC_SetMultithreaded(bool on) {
    g_GC.multithreaded = on;
}
bool GC_IsMultithreaded() {
    return g_GC.multithreaded;
}
void GC_SetHeadless(bool headless) {
    g_GC.headless = headless;
}

void GC_RequestCollection(int32_t generation) {
    // Only notes the wish; a later request before it is served replaces the generation.
    g_GC.collectRequested = 1;
    g_GC.nextGeneration = generation;
}

namespace {

bool InCollectRange(const VVObjectBase* o) {
    return o->gcSlot >= g_GC.collectRangeStart && o->gcSlot < g_GC.collectRangeEnd;
}

bool MarkedNow(const VVObjectBase* o) {
    return o->markEpoch == g_GC.currentEpoch;
}

// A stored object that this collection has yet to reach.
bool NeedsMarking(const VVObjectBase* s) {
    return GCCut_MarkingOpen() && InCollectRange(s) && !MarkedNow(s) &&
           s->generation <= g_GC.collectedGenerationOfRun;
}

} // namespace

void GC_WriteBarrier(VVObjectBase* container, VVObjectBase* stored) {
    Runner_CheckMainThread(
        "You are copying a struct/array to another struct/array or a data structure on a thread");
    // A null on either side creates no reference between objects, so there is nothing to record.
    if (!container || !stored) return;
    bool pushed = false;
    // A marked holder, or one outside the range, will not be visited again for this store, so the
    // stored object is queued here. An unmarked holder inside the range still can pass it on when
    // its own turn comes.
    if (NeedsMarking(stored) && (MarkedNow(container) || !InCollectRange(container))) {
        GC_MarkListPush(stored, false);
        pushed = true;
    }
    const int32_t containerGeneration = GCCut_Generation(container);
    const int32_t storedGeneration = GCCut_Generation(stored);
    // Only an older holder pointing at a younger object needs remembering, since a collection of
    // young generations leaves the holder out.
    if (containerGeneration <= storedGeneration) return;
    g_GCGenerations[storedGeneration].Remember(stored);
    if (!pushed && NeedsMarking(stored)) GC_MarkListPush(stored, false);
    // With a holder of generation 3 and a stored object of generation 1, set 1 remembers the
    // stored object and set 2 the holder.
    for (int32_t g = storedGeneration + 1; g < containerGeneration; ++g)
        g_GCGenerations[g].Remember(container);
}

bool GC_IsCondemned(const VVObjectBase* object) {
    // Slots below the cursor have already been swept, so only an unmarked object from the cursor
    // to the end of the range still awaits freeing.
    return object && g_GC.gcState == 1 && g_GCCut.phase == GC_PHASE_SWEEP &&
           object->gcSlot >= g_GCCut.cursor && object->gcSlot < g_GC.collectRangeEnd &&
           !MarkedNow(object) && object->generation <= g_GC.collectedGenerationOfRun;
}

void GC_MarkListPush(VVObjectBase* object, bool root) {
    if (!object) return;
    // An installed visitor receives the object instead of the list, before the duplicate and
    // generation tests.
    if (g_GCMarkVisitor) {
        g_GCMarkVisitor(object);
        return;
    }
    if ((object->flags & OBJECT_FLAG_ON_MARK_LIST) || object->markEpoch == g_GC.currentEpoch)
        return;
    // Roots bypass the generation limit; others must not be older than the generation being
    // marked.
    if (!root && object->generation > g_GC.markedGeneration) return;
    object->flags |= OBJECT_FLAG_ON_MARK_LIST;
    if (g_GC.markCount == g_GC.markCapacity) {
        // Capacity runs 1, 2, 4, 8 and so on.
        g_GC.markCapacity = g_GC.markCapacity ? g_GC.markCapacity * 2 : 1;
        g_GC.markList = static_cast<GCMarkEntry*>(MM_REALLOC(
            g_GC.markList, sizeof(GCMarkEntry) * static_cast<uint64_t>(g_GC.markCapacity)));
    }
    g_GC.markList[g_GC.markCount++] = GCMarkEntry{object, static_cast<uint8_t>(root)};
}

void GC_MarkRValue(const RValue* value) {
    switch (value->Kind()) {
    case VALUE_ARRAY:
        if (value->pRefArray) GC_MarkListPush(value->pRefArray->owner, false);
        break;
    case VALUE_OBJECT:
    case VALUE_ACCESSOR:
        if (value->pObj) GC_MarkListPush(value->pObj, false);
        break;
    default:
        break;
    }
}

void GC_RemoveFromRememberedSets(VVObjectBase* object) {
    if (!object) return;
    if (object->flags & OBJECT_FLAG_REMEMBERED) {
        const int32_t generation = GCCut_Generation(object);
        // The barrier files an object under its own generation or a younger one, so sets above its
        // own are not searched.
        for (int32_t g = 0; g <= generation && g < GC_GENERATION_COUNT; ++g)
            g_GCGenerations[g].RemoveRemembered(object);
    }
    // A queued entry would outlive the object: the mark loop skips emptied entries.
    if (object->flags & OBJECT_FLAG_ON_MARK_LIST) {
        // Entries are emptied in place, which leaves the count and the positions of the others
        // unchanged.
        for (int32_t i = 0; i < g_GC.markCount; ++i)
            if (g_GC.markList[i].object == object) g_GC.markList[i].object = nullptr;
        object->flags &= ~OBJECT_FLAG_ON_MARK_LIST;
    }
}
