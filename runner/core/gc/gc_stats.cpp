// The statistics of the latest collection and the table's count of objects per generation.
#include "runner/core/gc/gc_stats.h"

#include "runner/core/gc/gc.h"
#include "runner/core/gc/gc_generation.h"
#include "runner/core/gc/gc_internal.h"
#include "runner/core/gc/gc_object_table.h"

GCStats GC_GetStats() {
    GCStats stats{};
    int32_t g = g_GC.lastCollectedGeneration;
    // Update clears collectedThisFrame at the start of a step, so these three figures stay zero
    // unless it has been set since.
    if (g >= 0 && g < GC_GENERATION_COUNT && g_GC.collectedThisFrame) {
        stats.objectsTouched = g_GCGenerations[g].lastMarked;
        stats.objectsCollected = g_GCGenerations[g].lastFreed;
        stats.traversalTime = g_GCGenerations[g].collectionTime;
    }
    // Relaxed is enough: the collector's thread stores this time on its own, and no other data is
    // read on the strength of it.
    stats.collectionTime = g_GCHandOff.lastFreeingTime.load(std::memory_order_relaxed);
    stats.gcFrame = g_GC.gcFrame;
    stats.generationCollected = g;
    stats.numGenerations = GC_GENERATION_COUNT;
    for (int32_t i = 0; i < g_GCObjectTable.capacity; ++i) {
        VVObjectBase* o = g_GCObjectTable.slots[i];
        // The range test guards the array index below; an object with another generation is left
        // out of the counts.
        if (o && o->generation >= 0 && o->generation < GC_GENERATION_COUNT)
            ++stats.numObjectsInGeneration[o->generation];
    }
    return stats;
}
