// Marking: the bitmap, the start of a collection with its roots, and the mark loop.
#include <algorithm>
#include <climits>
#include <cstring>

#include "runner/core/gc/gc.h"
#include "runner/core/gc/gc_generation.h"
#include "runner/core/gc/gc_internal.h"
#include "runner/core/gc/gc_object_table.h"
#include "runner/core/memory/memory_manager.h"

void GCMark_PrepareBitmap() {
    int32_t words = (g_GCObjectTable.capacity + 31) / 32;
    if (words > g_GC.markBitmapWords) {
        g_GC.markBitmap = static_cast<uint32_t*>(
            MM_REALLOC(g_GC.markBitmap, sizeof(uint32_t) * static_cast<uint64_t>(words)));
        std::memset(g_GC.markBitmap + g_GC.markBitmapWords, 0,
                    sizeof(uint32_t) * static_cast<size_t>(words - g_GC.markBitmapWords));
        g_GC.markBitmapWords = words;
    }
}

bool GCMark_IsMarked(int32_t slot) {
    return slot >= 0 && slot < g_GC.markBitmapWords * 32 &&
           ((g_GC.markBitmap[slot >> 5] >> (slot & 31)) & 1u);
}

void GCMark_Start(int32_t generation) {
    ++g_GC.currentEpoch;
    g_GC.collectedGenerationOfRun = generation;
    g_GCGenerations[generation].collectionTime = 0;
    int32_t start = INT_MAX;
    int32_t last = -1;
    for (int32_t g = 0; g <= generation; ++g) {
        start = std::min(start, g_GCGenerations[g].firstSlot);
        last = std::max(last, g_GCGenerations[g].lastSlot);
    }
    if (start > last) start = last = -1;
    g_GC.collectRangeStart = start < 0 ? 0 : start;
    g_GC.collectRangeEnd = last + 1;
    // Only the range's bits are read: the words outside it are left as they are.
    if (g_GC.collectRangeEnd > g_GC.collectRangeStart) {
        const int32_t first = g_GC.collectRangeStart >> 5;
        const int32_t end = ((g_GC.collectRangeEnd - 1) >> 5) + 1;
        std::memset(g_GC.markBitmap + first, 0, sizeof(uint32_t) * static_cast<size_t>(end - first));
    }
    // Entries an abandoned run left unprocessed.
    for (int32_t i = 0; i < g_GC.markCount; ++i)
        if (VVObjectBase* o = g_GC.markList[i].object) o->flags &= ~OBJECT_FLAG_ON_MARK_LIST;
    g_GC.markCount = 0;
    g_GC.gcState = 1;
    g_GC.markedCount = 0;
    g_GC.markedGeneration = generation;
    g_GCCut.phase = GC_PHASE_MARK;
    g_GCCut.disposed = false;
    // The remembered set's objects are the roots, queued as the marking takes them.
    g_GCGenerations[generation].StartRootWalk();
    g_GC.forceMark = 1;
}

void GCMark_AddExtraRoots(int32_t generation) {
    GCGeneration& gen = g_GCGenerations[generation];
    GCRoots_Collect(generation);
    for (int32_t i = 0; i < gen.rootCount; ++i)
        GC_MarkListPush(gen.roots[i], true);
}

// The list is worked from its end, so that it holds what one walk down the object graph has
// still to visit rather than a whole breadth of it. A root of the set is taken whenever the
// list runs dry.
bool GCMark_Run(int32_t generation, CGCBudget& budget) {
    GCGeneration& gen = g_GCGenerations[generation];
    for (;;) {
        if (g_GC.markCount == 0) {
            VVObjectBase* root = gen.TakeMoving(kGCSlotsPerStep);
            if (!root && !gen.Moving()) return true;
            if (root) GC_MarkListPush(root, true);
            if (budget.SpentPart(kGCEntriesPerStep)) return false;
            continue;
        }
        GCMarkEntry entry = g_GC.markList[--g_GC.markCount];
        if (entry.object) {
            if (entry.root) g_GC.forceMark = 1;
            entry.object->Mark(g_GC.markBitmap, g_GCObjectTable.capacity);
            entry.object->flags &= ~OBJECT_FLAG_ON_MARK_LIST;
        }
        if (budget.Spent()) return g_GC.markCount == 0 && !gen.Moving();
    }
}
