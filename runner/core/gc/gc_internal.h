// What the collector's own files share: marking, sweeping and the hand-off to its thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "runner/core/gc/gc.h"
#include "runner/core/gc/gc_decrement_list.h"
#include "runner/core/objects/object_base.h"

// The time one collector step may take (gc_budget.cpp): the target time per frame once the
// steps owed are done, and never more than the longest step, so that a burst of allocation
// cannot stall a frame. Every object made owes three steps of any phase; what one step leaves
// owed the next ones do, so that a collection keeps pace with the objects made meanwhile. A
// complete step has no limit and leaves nothing owed.
class CGCBudget {
  public:
    CGCBudget(int64_t start, bool complete);
    ~CGCBudget();
    CGCBudget(const CGCBudget&) = delete;
    CGCBudget& operator=(const CGCBudget&) = delete;
    // Counts steps of work; true once the time is spent, and from then on. The clock is read
    // every 32 steps.
    bool Spent(int32_t steps = 1);
    // Counts a part of a step: work that costs a `per`-th of marking an object.
    bool SpentPart(int32_t per) {
        if (++m_parts < per) return m_spent;
        m_parts = 0;
        return Spent();
    }
    bool Complete() const { return m_complete; }

  private:
    int64_t m_deadline;
    int64_t m_limit;
    int32_t m_minimumSteps;
    int32_t m_steps = 0;
    int32_t m_parts = 0;
    bool m_complete;
    bool m_spent = false;
};

// What the work of the phases after marking costs beside marking one object.
constexpr int32_t kGCSlotsPerStep = 16;   // slots passed by the dispose pass, sweep, compaction
constexpr int32_t kGCEntriesPerStep = 4;  // set entries merged, deferred values released
constexpr int32_t kGCCellsPerStep = 16;   // freed cells given back to the pool

// Where a collection under way stands (gcState 1). Marking stays open, the barrier queueing and
// every step running the mark list first, until the sweep begins; the phases after it only
// free, pack and promote, each cut by the step's budget.
enum GCPhase : int32_t {
    GC_PHASE_MARK,
    GC_PHASE_RELEASE, // the previous batch: the thread's part, then the main thread's
    GC_PHASE_DISPOSE,
    GC_PHASE_SWEEP,
    GC_PHASE_COMPACT, // the moved remembered set merged in, the survivors packed and promoted
};

struct GCCut {
    GCPhase phase = GC_PHASE_MARK;
    bool disposed = false;   // a dispose method ran in this collection
    bool threaded = false;   // this sweep hands its objects to the thread
    int32_t cursor = 0;      // the next slot of the dispose pass, the sweep or the compaction
    int32_t sweepLive = 0;   // objects in the table when the sweep began
    int32_t seen = 0;        // objects of the range the sweep has met
    int32_t markedBits = 0;  // marked bits the sweep has met
    int32_t rangeLength = 0; // the length of the swept range
    int32_t compactLast = -1;
    int32_t writeCursor = 0;  // the last slot packed
    int32_t promoteBelow = 0; // objects of younger generations are promoted by the compaction
};
extern GCCut g_GCCut;

inline bool GCCut_MarkingOpen() {
    return g_GC.gcState == 1 && g_GCCut.phase < GC_PHASE_SWEEP;
}
// Once the sweep has begun a collection can only be finished, not abandoned.
inline bool GCCut_SweepBegun() {
    return g_GC.gcState == 1 && g_GCCut.phase >= GC_PHASE_SWEEP;
}
// Runs the collection under way to its end, or drops it when nothing was freed yet.
void GCCut_EndUnderWay();

// The slots new objects must not take, [start, end): those the collection under way has yet to
// reach. Marking has the whole range; the sweep what it has still to sweep, the compaction what
// it has still to pack, so that new objects take the slots they have emptied.
inline int32_t GCCut_ReservedStart() {
    if (g_GC.gcState == 1 && g_GCCut.phase == GC_PHASE_SWEEP) return g_GCCut.cursor;
    if (g_GC.gcState == 1 && g_GCCut.phase == GC_PHASE_COMPACT) return g_GCCut.writeCursor + 1;
    return g_GC.collectRangeStart;
}
inline int32_t GCCut_ReservedEnd() {
    return g_GC.collectRangeEnd;
}

// The object's generation as the compaction under way leaves it: the remembered sets have moved
// up at its start, so the barrier and the sets number objects it has yet to reach by it.
inline int32_t GCCut_Generation(const VVObjectBase* o) {
    int32_t g = o->generation;
    if (g_GC.gcState == 1 && g_GCCut.phase == GC_PHASE_COMPACT && g < g_GCCut.promoteBelow &&
        o->gcSlot >= g_GCCut.cursor && o->gcSlot <= g_GCCut.compactLast)
        ++g;
    return g;
}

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
