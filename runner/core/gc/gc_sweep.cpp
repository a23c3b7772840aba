// After marking: the dispose methods of unreachable objects and the sweep of the range, each
// cut by the step's budget.

#include "runner/core/gc/gc.h"
#include "runner/core/gc/gc_generation.h"
#include "runner/core/gc/gc_internal.h"
#include "runner/core/gc/gc_object_table.h"
#include "runner/core/objects/script_call.h"
#include "runner/core/system/console.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/variables/variable_names.h"

namespace {

constexpr float kSparseTableRatio = 2.0f;
constexpr int32_t kPrefetchDistance = 16;

bool Unmarked(int32_t slot) {
    return !GCMark_IsMarked(slot);
}

// A slot whose object names another slot: the table keeps one entry per object. Returns
// true when the object is to be freed from this slot.
bool ClaimsThisSlot(VVObjectBase* o, int32_t slot) {
    if (o->gcSlot == slot) return true;
    RunnerConsole->Output("Entry in wrong slot - entry = %d, actual = %d\n", o->gcSlot, slot);
    GCObjectTable& table = g_GCObjectTable;
    bool heldElsewhere = o->gcSlot == -1 || (o->gcSlot >= 0 && o->gcSlot < table.capacity &&
                                             table.slots[o->gcSlot] == o);
    if (heldElsewhere) {
        // Already freed by this sweep, or owned by the slot it names: drop the stray entry.
        table.Vacate(slot);
        return false;
    }
    o->gcSlot = slot;
    return o->markEpoch != g_GC.currentEpoch;
}

void FreeDead(VVObjectBase* o, int32_t slot, int32_t generation, bool threaded) {
    if (o->flags & OBJECT_FLAG_REMEMBERED)
        for (int32_t g = 0; g <= generation; ++g)
            g_GCGenerations[g].RemoveRemembered(o);
    g_GCObjectTable.Vacate(slot);
    o->gcSlot = -1;
    if (threaded) o->PreFree();
    GCHandOff_Append(o);
    ++g_GCGenerations[generation].lastFreed;
}

} // namespace

bool GCSweep_Dispose(int32_t generation, CGCBudget& budget) {
    if (g_GC.disposeSlotId < 0) g_GC.disposeSlotId = Variable_FindSlot("@@Dispose@@");
    if (g_GC.disposeSlotId < 0) return true;
    while (g_GCCut.cursor < g_GC.collectRangeEnd) {
        // Dispose methods may allocate: the table is read afresh each time.
        const int32_t slot = g_GCCut.cursor++;
        VVObjectBase* o = g_GCObjectTable.slots[slot];
        if (o && Unmarked(slot) && o->generation <= generation &&
            !(o->flags & OBJECT_FLAG_DISPOSED)) {
            if (RValue* method = o->GetDisposeMethod()) {
                o->flags |= OBJECT_FLAG_DISPOSED;
                RValue result{};
                result.kind = VALUE_UNDEFINED;
                Method_CallIfCallable(o, &result, method, 0, nullptr);
                RValue_Free(&result);
                g_GCCut.disposed = true;
                budget.Spent();
            }
        }
        if (budget.SpentPart(kGCSlotsPerStep)) return g_GCCut.cursor >= g_GC.collectRangeEnd;
    }
    return true;
}

void GCSweep_Begin(int32_t generation, bool threaded) {
    g_GCGenerations[generation].lastFreed = 0;
    GCCut& cut = g_GCCut;
    cut.phase = GC_PHASE_SWEEP;
    cut.threaded = threaded;
    cut.cursor = g_GC.collectRangeStart;
    // Counted against the table as it was: the sweep stops once it has met every object.
    cut.sweepLive = g_GCObjectTable.liveCount;
    cut.seen = 0;
    cut.markedBits = 0;
    cut.rangeLength = g_GC.collectRangeEnd - g_GC.collectRangeStart;
    // The list never grows while the sweep runs: a copy of a long one would stall a step.
    GCHandOff_Reserve(cut.rangeLength);
}

// Objects made meanwhile lie outside the range and objects freed meanwhile are not met, so the
// sweep never stops before an object it should free.
bool GCSweep_Sweep(int32_t generation, CGCBudget& budget) {
    GCCut& cut = g_GCCut;
    const GCObjectTable& table = g_GCObjectTable;
    const int32_t end = g_GC.collectRangeEnd;
    while (cut.cursor < end && cut.seen < cut.sweepLive) {
        const int32_t slot = cut.cursor;
        const uint32_t bits = g_GC.markBitmap[slot >> 5];
        if ((slot & 31) == 0 && bits == 0xFFFFFFFFu && slot + 32 <= end) {
            // A word of marked slots: its objects are only counted.
            for (int32_t i = 0; i < 32; ++i)
                cut.seen += table.slots[slot + i] != nullptr;
            cut.markedBits += 32;
            cut.cursor += 32;
            if (budget.Spent(32 / kGCSlotsPerStep) && cut.threaded) break;
            continue;
        }
        // Only unmarked objects are read: fetching those ahead hides most of the cache misses.
        const int32_t next = slot + kPrefetchDistance;
        if (next < end && Unmarked(next))
            if (VVObjectBase* ahead = table.slots[next]) __builtin_prefetch(&ahead->flags);
        VVObjectBase* o = table.slots[slot];
        ++cut.cursor;
        if ((bits >> (slot & 31)) & 1u) {
            ++cut.markedBits;
            cut.seen += o != nullptr;
        } else if (o) {
            ++cut.seen;
            if (o->generation <= generation && ClaimsThisSlot(o, slot)) {
                FreeDead(o, slot, generation, cut.threaded);
                budget.Spent();
            }
        }
        if (budget.SpentPart(kGCSlotsPerStep) && cut.threaded) break;
    }
    return cut.cursor >= end || cut.seen >= cut.sweepLive;
}

bool GCSweep_WantsCompaction(int32_t generation) {
    if (generation > 1) return true;
    const GCCut& cut = g_GCCut;
    return cut.markedBits > 0 && static_cast<float>(cut.rangeLength) /
                                         static_cast<float>(cut.markedBits) >
                                     kSparseTableRatio;
}
