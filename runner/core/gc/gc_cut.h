// Where a collection under way stands: its phases, cut across steps, and what the barrier and
// the object table must heed meanwhile.
#pragma once

#include <cstdint>

#include "runner/core/gc/gc.h"
#include "runner/core/objects/object_base.h"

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
