// The collector's statistics as gc_get_stats and the debug overlay read them.
#pragma once

#include <cstdint>

struct GCStats {
    int32_t objectsTouched;            // "objects_touched"
    int32_t objectsCollected;          // "objects_collected"
    int64_t traversalTime;             // "traversal_time", microseconds
    int32_t collectionTime;            // "collection_time": the latest freeing time, microseconds
    int32_t gcFrame;                   // "gc_frame"
    int32_t generationCollected;       // "generation_collected"
    int32_t numGenerations;            // "num_generations"
    int32_t numObjectsInGeneration[5]; // "num_objects_in_generation"
};

GCStats GC_GetStats();
