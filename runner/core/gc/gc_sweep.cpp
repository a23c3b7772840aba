// The end of a collection: dispose methods, the sweep of the range, the move of the younger
// remembered sets, and compaction with promotion.
#include <algorithm>
#include <climits>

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

bool GCSweep_Dispose(int32_t generation) {
    if (g_GC.disposeSlotId < 0) g_GC.disposeSlotId = Variable_FindSlot("@@Dispose@@");
    if (g_GC.disposeSlotId < 0) return false;
    bool ran = false;
    for (int32_t slot = g_GC.collectRangeStart; slot < g_GC.collectRangeEnd; ++slot) {
        // Dispose methods may allocate: the table is read afresh each time.
        VVObjectBase* o = g_GCObjectTable.slots[slot];
        if (!o || !Unmarked(slot) || o->generation > generation ||
            (o->flags & OBJECT_FLAG_DISPOSED))
            continue;
        RValue* method = o->GetDisposeMethod();
        if (!method) continue;
        o->flags |= OBJECT_FLAG_DISPOSED;
        RValue result{};
        result.kind = VALUE_UNDEFINED;
        Method_CallIfCallable(o, &result, method, 0, nullptr);
        RValue_Free(&result);
        ran = true;
    }
    return ran;
}

int32_t GCSweep_Sweep(int32_t generation, bool threaded) {
    g_GCGenerations[generation].lastFreed = 0;
    int32_t start = g_GC.collectRangeStart;
    int32_t end = g_GC.collectRangeEnd;
    if (start >= end) return 0;
    // Counted against the table as it was: vacating lowers liveCount as the sweep goes.
    const int32_t live = g_GCObjectTable.liveCount;
    int32_t seen = 0;
    int32_t marked = 0;
    const int32_t firstWord = start >> 5;
    const int32_t lastWord = (end - 1) >> 5;
    for (int32_t w = firstWord; w <= lastWord && seen < live; ++w) {
        uint32_t bits = g_GC.markBitmap[w];
        int32_t from = w == firstWord ? start & 31 : 0;
        int32_t to = w == lastWord ? (end - 1) & 31 : 31;
        if (bits == 0xFFFFFFFFu && from == 0 && to == 31) {
            marked += 32;
            seen += 32;
            continue;
        }
        for (int32_t b = from; b <= to && seen < live; ++b) {
            int32_t slot = (w << 5) + b;
            VVObjectBase* o = g_GCObjectTable.slots[slot];
            if ((bits >> b) & 1u) {
                ++marked;
                if (o) ++seen;
                continue;
            }
            if (!o) continue;
            ++seen;
            if (o->generation > generation) continue;
            if (ClaimsThisSlot(o, slot)) FreeDead(o, slot, generation, threaded);
        }
    }
    return marked;
}

void GCSweep_MoveRememberedUp(int32_t generation) {
    for (int32_t n = generation - 2; n >= 0; --n) {
        GCGeneration& from = g_GCGenerations[n];
        GCGeneration& to = g_GCGenerations[n + 1];
        for (auto& entry : from.rememberedSet)
            to.Remember(entry.value);
        from.rememberedSet.Clear();
    }
}

void GCSweep_CompactAndPromote(int32_t generation) {
    int32_t first = INT_MAX;
    int32_t last = -1;
    for (int32_t g = 0; g <= generation; ++g) {
        first = std::min(first, g_GCGenerations[g].firstSlot);
        last = std::max(last, g_GCGenerations[g].lastSlot);
        g_GCGenerations[g].firstSlot = INT_MAX;
        g_GCGenerations[g].lastSlot = -1;
    }
    GCObjectTable& table = g_GCObjectTable;
    int32_t cursor = first == INT_MAX ? INT_MAX - 1 : first - 1;
    for (int32_t m = first; m <= last; ++m) {
        // Each object is read once: fetching ahead hides most of the cache misses.
        if (m + kPrefetchDistance <= last)
            if (VVObjectBase* ahead = table.slots[m + kPrefetchDistance])
                __builtin_prefetch(&ahead->generation, 1);
        VVObjectBase* o = table.slots[m];
        if (!o) continue;
        if (o->generation < generation - 1) ++o->generation;
        int32_t hole = cursor + 1;
        while (hole < m && table.slots[hole])
            ++hole;
        if (hole < m) {
            table.Move(m, hole);
            cursor = hole;
        } else {
            cursor = m;
        }
        g_GCGenerations[o->generation].UpdateSlotRange(o->gcSlot);
    }
    table.ResetFreeRanges(cursor);
}

bool GCSweep_WantsCompaction(int32_t generation, int32_t markedBits, int32_t rangeLength) {
    if (generation > 1) return true;
    return markedBits > 0 &&
           static_cast<float>(rangeLength) / static_cast<float>(markedBits) > kSparseTableRatio;
}
