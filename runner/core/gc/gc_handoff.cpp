// The hand-off of dead objects from the sweep to the collector's thread, the release of a
// batch, and the main-thread release of what the thread left (GC_ProcessDecrementList).
#include <thread>
#include <typeinfo>

#include "runner/core/gc/gc_array_thing.h"
#include "runner/core/gc/gc_internal.h"
#include "runner/core/gc/gc_thread.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/memory/rvalue_cell_pool.h"
#include "runner/core/objects/object_reuse_list.h"
#include "runner/core/system/console.h"
#include "runner/core/threads/timing.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/script_array.h"

GCHandOff g_GCHandOff;

namespace {

bool Reusable(int32_t kind) {
    return kind == OBJECT_KIND_STRUCT || kind == OBJECT_KIND_SCRIPT_ACCESSOR ||
           kind == OBJECT_KIND_PROPERTY;
}

void PushSide(VVObjectBase* o) {
    GCHandOff& h = g_GCHandOff;
    int32_t k = o->kind;
    o->reusePrev = nullptr;
    o->reuseNext = h.sideHead[k];
    if (h.sideHead[k])
        h.sideHead[k]->reusePrev = o;
    else
        h.sideTail[k] = o;
    h.sideHead[k] = o;
}

// Deletes the array holders whose deferred values the main thread has released.
void DeleteQueuedHolders() {
    GCDecrementList& list = g_GCHandOff.decrementList;
    for (int32_t i = list.arrayCount - 1; i >= 0; --i) {
        GCArrayThing* holder = list.arrays[i];
        if (!holder) {
            RunnerConsole->Output("NULL array found in free list\n");
            continue;
        }
        if (!holder->array) RunnerConsole->Output("Array in free list is malformed\n");
        delete holder;
    }
    list.arrayCount = 0;
}

void ReleaseObject(VVObjectBase* o, GCDecrementList* list) {
    // Derived classes delete themselves in ThreadFree, so the class is read first.
    bool plain = typeid(*o) == typeid(VVObjectBase);
    o->className = nullptr;
    o->flags = OBJECT_FLAG_EXTENSIBLE;
    o->ThreadFree(true, list);
    if (!plain) return;
    if (Reusable(o->kind))
        PushSide(o);
    else
        delete o;
}

void ReleaseDeferredValue(RValue* value, uint8_t marker) {
    switch (value->Kind()) {
    case VALUE_ARRAY:
        if (g_ArrayCopyOnWrite && value->pRefArray) --value->pRefArray->refCount;
        break;
    case VALUE_STRING:
        CountedString_Release(value->pRefString);
        break;
    default:
        RunnerConsole->Output("Invalid rval found in decref list\n");
        break;
    }
    value->ptr = nullptr;
    value->flags = 0;
    value->kind = VALUE_UNSET;
    if (marker == 1) RValueCellPool_Free(value, &g_GCHandOff.decrementList);
}

// What the thread left of its finished batch: the side lists join the reuse lists, the
// deferred values are released from the last on, then the freed cells go back to the pool, all
// cut by the budget when there is one. True once all of it is done.
bool ReleaseLeft(CGCBudget* budget) {
    GCHandOff& h = g_GCHandOff;
    // The lists belong to the thread until it has finished its batch.
    if (!GCHandOff_BatchFinished()) return false;
    for (int32_t k = 0; k < OBJECT_KIND_COUNT; ++k) {
        if (!h.sideHead[k]) continue;
        ObjectReuseList_Join(k, h.sideHead[k], h.sideTail[k]);
        h.sideHead[k] = h.sideTail[k] = nullptr;
    }
    GCDecrementList& list = h.decrementList;
    while (list.valueCount > 0) {
        const int32_t i = --list.valueCount;
        ReleaseDeferredValue(list.values[i], list.markers[i]);
        if (budget && budget->SpentPart(kGCEntriesPerStep) && list.valueCount > 0) return false;
    }
    if (!budget) {
        RValueCellPool_JoinChain(list.cellChainFirst, list.cellChainLast);
        list.cellChainFirst = nullptr;
    }
    // The chain is linked through the cells' first 8 bytes.
    while (list.cellChainFirst) {
        RValue* cell = list.cellChainFirst;
        list.cellChainFirst =
            cell == list.cellChainLast ? nullptr : *reinterpret_cast<RValue**>(cell);
        RValueCellPool_Free(cell, nullptr);
        if (budget->SpentPart(kGCCellsPerStep) && list.cellChainFirst) return false;
    }
    list.cellChainLast = nullptr;
    // A list that holds more than the published batch is a sweep's under way.
    if (h.count == h.handOffCount) h.count = 0;
    h.handOffCount = 0;
    return true;
}

} // namespace

void GCHandOff_Append(VVObjectBase* object) {
    GCHandOff& h = g_GCHandOff;
    if (h.count == h.capacity) {
        h.capacity = h.capacity ? h.capacity * 2 : 1;
        h.list = static_cast<VVObjectBase**>(
            MM_REALLOC(h.list, sizeof(VVObjectBase*) * static_cast<uint64_t>(h.capacity)));
    }
    h.list[h.count++] = object;
}

void GCHandOff_Reserve(int32_t objects) {
    GCHandOff& h = g_GCHandOff;
    if (h.capacity >= objects) return;
    if (h.count == 0) {
        // Nothing to keep: no copy of the old list.
        MM_FREE(h.list);
        h.list = static_cast<VVObjectBase**>(
            MM_ALLOC(sizeof(VVObjectBase*) * static_cast<uint64_t>(objects), false));
    } else {
        h.list = static_cast<VVObjectBase**>(
            MM_REALLOC(h.list, sizeof(VVObjectBase*) * static_cast<uint64_t>(objects)));
    }
    h.capacity = objects;
}

void GCHandOff_Publish() {
    g_GCHandOff.handOffCount = g_GCHandOff.count;
    g_GCHandOff.batchesHanded.fetch_add(1, std::memory_order_release);
    GCThread_Signal();
}

bool GCHandOff_BatchFinished() {
    return g_GCHandOff.batchesFinished.load(std::memory_order_acquire) >=
           g_GCHandOff.batchesHanded.load(std::memory_order_relaxed);
}

void GCHandOff_Wait() {
    GCHandOff& h = g_GCHandOff;
    while (!GCHandOff_BatchFinished()) {
        if (!GCThread_IsRunning()) {
            // The thread has ended: nobody else touches the batch now.
            GCHandOff_ReleaseBatch(h.list, h.handOffCount);
            h.batchesFinished.store(h.batchesHanded.load(std::memory_order_relaxed),
                                    std::memory_order_release);
            break;
        }
        std::this_thread::yield();
    }
    GC_ProcessDecrementList();
}

bool GCHandOff_WaitAndRelease(CGCBudget& budget) {
    if (!GCHandOff_BatchFinished()) {
        if (!budget.Complete() && GCThread_IsRunning()) return false;
        GCHandOff_Wait();
        return true;
    }
    return ReleaseLeft(&budget);
}

void GCHandOff_ReleaseBatch(VVObjectBase** objects, int32_t count) {
    DeleteQueuedHolders();
    for (int32_t i = 0; i < count; ++i)
        ReleaseObject(objects[i], &g_GCHandOff.decrementList);
}

void GCHandOff_ReleaseNow() {
    GCHandOff& h = g_GCHandOff;
    int64_t start = Timing_Time();
    // Every dead object is still whole while script code or weak references look at them.
    for (int32_t i = 0; i < h.count; ++i)
        h.list[i]->CallDisposeProperty();
    for (int32_t i = 0; i < h.count; ++i)
        h.list[i]->PreFree();
    GCHandOff_ReleaseBatch(h.list, h.count);
    GC_ProcessDecrementList();
    DeleteQueuedHolders();
    h.count = 0;
    h.lastFreeingTime.store(static_cast<int32_t>(Timing_Time() - start), std::memory_order_relaxed);
}

void GC_ProcessDecrementList() {
    ReleaseLeft(nullptr);
}
