// What the collector's own files share: marking, sweeping, compaction and the hand-off to its
// thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "runner/core/gc/gc.h"
#include "runner/core/gc/gc_budget.h"
#include "runner/core/gc/gc_cut.h"
#include "runner/core/gc/gc_decrement_list.h"
#include "runner/core/objects/object_base.h"

// Marking (gc_mark.cpp).
void GCMark_PrepareBitmap();
void GCMark_Start(int32_t generation);
void GCMark_AddExtraRoots(int32_t generation);
// Runs the mark list and the walk of the remembered set's roots; false when the budget ran out
// first (the collection goes on later).
bool GCMark_Run(int32_t generation, CGCBudget& budget);
bool GCMark_IsMarked(int32_t slot);

// Sweeping (gc_sweep.cpp). Each pass returns false when the budget ran out first.
// Offers unreachable objects to their dispose methods; g_GCCut.disposed tells whether one ran.
bool GCSweep_Dispose(int32_t generation, CGCBudget& budget);
void GCSweep_Begin(int32_t generation, bool threaded);
// Frees the unmarked objects of the range. A sweep that releases its objects on this thread runs
// whole: they stay whole until it ends, and weak references still reach them.
bool GCSweep_Sweep(int32_t generation, CGCBudget& budget);
// Whether the sweep left the range sparse enough to compact (always above generation 1).
bool GCSweep_WantsCompaction(int32_t generation);

// Compaction (gc_compact.cpp): the younger remembered sets move up a generation, then the
// survivors of the range are packed at its low end and promoted.
void GCCompact_Begin(int32_t generation);
bool GCCompact_Run(int32_t generation, CGCBudget& budget);

// After marking: reports stores that skipped the write barrier (gc_verify.cpp).
int32_t GCVerify_AfterMarking(int32_t generation);
// Set while the verification walks an object's references: pushes go to it instead.
extern void (*g_GCMarkVisitor)(VVObjectBase* object);

// Extra roots of a collection (gc_roots.cpp).
void GCRoots_Collect(int32_t generation);

// The hand-off between the sweep and the collector's thread (gc_handoff.cpp).
struct GCHandOff {
    VVObjectBase** list = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
    int32_t handOffCount = 0;
    std::atomic<int32_t> batchesHanded{0};
    std::atomic<int32_t> batchesFinished{0};
    bool threadedSweep = true;
    std::atomic<int32_t> lastFreeingTime{0};
    GCDecrementList decrementList;
    VVObjectBase* sideHead[OBJECT_KIND_COUNT] = {};
    VVObjectBase* sideTail[OBJECT_KIND_COUNT] = {};
};
extern GCHandOff g_GCHandOff;

void GCHandOff_Append(VVObjectBase* object);
// Room in the hand-off list for a sweep's objects, made before it begins.
void GCHandOff_Reserve(int32_t objects);
// Publishes the hand-off list as a batch and wakes the thread.
void GCHandOff_Publish();
bool GCHandOff_BatchFinished();
// Waits until the thread has finished the published batch, then the main-thread release.
void GCHandOff_Wait();
// The same, cut by the budget: false while the thread works (unless the budget is complete)
// or when the budget ran out before the release ended.
bool GCHandOff_WaitAndRelease(CGCBudget& budget);
// The thread's work on one batch: deletes the array holders of the batch before, then
// releases each object into the decrement list and the side lists.
void GCHandOff_ReleaseBatch(VVObjectBase** objects, int32_t count);
// Without the thread: releases the hand-off list on the main thread at once.
void GCHandOff_ReleaseNow();

// The collector's thread (gc_thread.cpp).
bool GCThread_IsRunning();
void GCThread_Signal();
