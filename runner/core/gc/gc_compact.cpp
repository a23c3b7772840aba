// After the sweep of generations 0 to G: the younger remembered sets move up one generation, and
// the survivors of the range are packed at its low end, those below G - 1 promoted on the way.
// Both are cut by the step's budget; meanwhile new objects stay out of the range, and the
// barrier numbers the objects still to be promoted by the generation they are about to have.
#include "runner/core/gc/gc.h"

#include <algorithm>
#include <climits>

#include "runner/core/gc/gc_generation.h"
#include "runner/core/gc/gc_internal.h"
#include "runner/core/gc/gc_object_table.h"

namespace {

constexpr int32_t kPrefetchDistance = 16;

} // namespace

void GCCompact_Begin(int32_t generation) {
    // Set n moves into set n + 1 from G - 2 down: only the first move merges two sets, in
    // steps; each later one finds its place empty.
    if (generation >= 2) {
        g_GCGenerations[generation - 1].TakeSet(g_GCGenerations[generation - 2]);
        for (int32_t n = generation - 3; n >= 0; --n)
            g_GCGenerations[n + 1].SwapSet(g_GCGenerations[n]);
    }
    int32_t first = INT_MAX;
    int32_t last = -1;
    for (int32_t g = 0; g <= generation; ++g) {
        first = std::min(first, g_GCGenerations[g].firstSlot);
        last = std::max(last, g_GCGenerations[g].lastSlot);
        g_GCGenerations[g].firstSlot = INT_MAX;
        g_GCGenerations[g].lastSlot = -1;
    }
    GCCut& cut = g_GCCut;
    cut.phase = GC_PHASE_COMPACT;
    cut.cursor = first;
    cut.compactLast = last;
    cut.writeCursor = first == INT_MAX ? INT_MAX - 1 : first - 1;
    cut.promoteBelow = generation - 1;
    g_GC.collectRangeStart = first == INT_MAX ? 0 : first;
    g_GC.collectRangeEnd = last + 1;
}

bool GCCompact_Run(int32_t generation, CGCBudget& budget) {
    if (generation >= 2) {
        GCGeneration& merged = g_GCGenerations[generation - 1];
        while (merged.Moving()) {
            merged.TakeMoving(kGCSlotsPerStep);
            if (budget.SpentPart(kGCEntriesPerStep)) return false;
        }
    }
    GCCut& cut = g_GCCut;
    GCObjectTable& table = g_GCObjectTable;
    while (cut.cursor <= cut.compactLast) {
        const int32_t m = cut.cursor;
        // Each object is read once: fetching ahead hides most of the cache misses.
        if (m + kPrefetchDistance <= cut.compactLast)
            if (VVObjectBase* ahead = table.slots[m + kPrefetchDistance])
                __builtin_prefetch(&ahead->generation, 1);
        if (VVObjectBase* o = table.slots[m]) {
            if (o->generation < cut.promoteBelow) ++o->generation;
            int32_t hole = cut.writeCursor + 1;
            while (hole < m && table.slots[hole])
                ++hole;
            if (hole < m) {
                table.Move(m, hole);
                cut.writeCursor = hole;
            } else {
                cut.writeCursor = m;
            }
            g_GCGenerations[o->generation].UpdateSlotRange(o->gcSlot);
        }
        ++cut.cursor;
        if (budget.SpentPart(kGCSlotsPerStep)) break;
    }
    if (cut.cursor <= cut.compactLast) return false;
    table.ResetFreeRanges(cut.writeCursor);
    return true;
}
