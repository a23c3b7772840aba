// GC_Collect: one collection step from the start of marking to the statistics of the
// collected generation.
#include "runner/core/gc/gc.h"
#include "runner/core/gc/gc_generation.h"
#include "runner/core/gc/gc_internal.h"
#include "runner/core/threads/timing.h"

namespace {

void Finish(int32_t generation, int32_t frame, int64_t callStart) {
    GCGeneration& gen = g_GCGenerations[generation];
    int32_t m = g_GC.markedCount;
    int32_t f = gen.lastFreed;
    if (gen.lastCollectionFrame == -1) {
        gen.baselineFreed = f;
        gen.baselineMarked = m;
    } else if (frame > gen.lastCollectionFrame + 1) {
        bool olderSince = false;
        for (int32_t g = generation + 1; g < GC_GENERATION_COUNT; ++g)
            olderSince |= g_GCGenerations[g].lastCollectionFrame > gen.lastCollectionFrame;
        if (olderSince) {
            gen.baselineMarked = m;
            gen.freedRatio = m == 0 ? 4096.0f : static_cast<float>(f) / static_cast<float>(m);
        }
    }
    gen.lastCollectionFrame = frame;
    gen.lastMarked = m;
    gen.collectionTime += Timing_Time() - callStart;
    g_GC.gcState = 0;
    g_GC.collectRangeStart = g_GC.collectRangeEnd = 0;
    g_GC.collectedThisFrame = 1;
}

} // namespace

void GC_Collect(int32_t generation, int32_t frame, bool complete) {
    int64_t callStart = Timing_Time();
    GCMark_PrepareBitmap();
    if (g_GC.gcState == 0) {
        if (generation < 0 || generation >= GC_GENERATION_COUNT) return;
        GCMark_Start(generation);
    } else {
        generation = g_GC.collectedGenerationOfRun;
    }
    GCGeneration& gen = g_GCGenerations[generation];
    int64_t deadline = callStart + g_GC.targetFrameTime;
    GCMark_AddExtraRoots(generation);
    int32_t minimumSteps = GCMark_MinimumSteps();
    if (!GCMark_Run(generation, complete, callStart, deadline, minimumSteps)) return;

    if (g_GCHandOff.threadedSweep) {
        if (!complete && !GCHandOff_BatchFinished()) {
            gen.collectionTime += Timing_Time() - callStart;
            return;
        }
        GCHandOff_Wait();
    }
    bool threaded = g_GC.multithreaded && GCThread_IsRunning();
    GCVerify_AfterMarking(generation);
    g_GC.markedGeneration = 5;

    if (GCSweep_Dispose(generation)) {
        g_GC.gcState = 2;
        g_GC.collectRangeStart = g_GC.collectRangeEnd = 0;
        gen.collectionTime += Timing_Time() - callStart;
        return;
    }
    int32_t rangeLength = g_GC.collectRangeEnd - g_GC.collectRangeStart;
    int32_t markedBits = GCSweep_Sweep(generation, threaded);
    if (threaded) {
        if (g_GCHandOff.count > 0)
            GCHandOff_Publish();
        else
            g_GCHandOff.lastFreeingTime.store(0, std::memory_order_relaxed);
    } else {
        GCHandOff_ReleaseNow();
    }
    g_GCHandOff.threadedSweep = threaded;
    GCSweep_MoveRememberedUp(generation);
    if (GCSweep_WantsCompaction(generation, markedBits, rangeLength))
        GCSweep_CompactAndPromote(generation);
    Finish(generation, frame, callStart);
}
