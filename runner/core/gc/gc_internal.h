// What the collector's own files share: marking, sweeping and the hand-off to its thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "runner/core/gc/gc_decrement_list.h"
#include "runner/core/objects/object_base.h"

// Marking (gc_mark.cpp).
void GCMark_PrepareBitmap();
void GCMark_Start(int32_t generation);
void GCMark_AddExtraRoots(int32_t generation);
// The least number of mark steps before the clock is read, from the allocation rate.
int32_t GCMark_MinimumSteps();
// Runs the mark list; false when the budget ran out first (the collection goes on later).
bool GCMark_Run(int32_t generation, bool complete, int64_t callStart, int64_t deadline,
                int32_t minimumSteps);
bool GCMark_IsMarked(int32_t slot);

// Sweeping (gc_sweep.cpp).
// Calls the dispose methods of unreachable objects; true when at least one ran.
bool GCSweep_Dispose(int32_t generation);
// Frees the unmarked objects of the range; returns the number of marked bits found.
int32_t GCSweep_Sweep(int32_t generation, bool threaded);
void GCSweep_MoveRememberedUp(int32_t generation);
void GCSweep_CompactAndPromote(int32_t generation);
// Whether the sweep left the range sparse enough to compact (always above generation 1).
bool GCSweep_WantsCompaction(int32_t generation, int32_t markedBits, int32_t rangeLength);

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
// Publishes the hand-off list as a batch and wakes the thread.
void GCHandOff_Publish();
bool GCHandOff_BatchFinished();
// Waits until the thread has finished the published batch, then the main-thread release.
void GCHandOff_Wait();
// The thread's work on one batch: deletes the array holders of the batch before, then
// releases each object into the decrement list and the side lists.
void GCHandOff_ReleaseBatch(VVObjectBase** objects, int32_t count);
// Without the thread: releases the hand-off list on the main thread at once.
void GCHandOff_ReleaseNow();

// The collector's thread (gc_thread.cpp).
bool GCThread_IsRunning();
void GCThread_Signal();
