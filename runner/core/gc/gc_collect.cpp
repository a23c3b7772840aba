// GC_Collect: one collection step, from the start of marking to the statistics of the
// collected generation. A step goes as far as its budget lets it through marking, the release
// of the previous batch, the dispose methods, the sweep and the compaction, and the next step
// goes on where it stopped.
#include "runner/core/gc/gc.h"
#include "runner/core/gc/gc_generation.h"
#include "runner/core/gc/gc_internal.h"
#include "runner/core/gc/gc_thread.h"
#include "runner/core/threads/timing.h"

GCCut g_GCCut;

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
    g_GCCut.phase = GC_PHASE_MARK;
}

// Marking and what may still queue more of it: the previous batch's release and the dispose
// methods. False while the collection has more of these to do.
bool MarkingDone(int32_t generation, CGCBudget& budget) {
    GCCut& cut = g_GCCut;
    GCMark_AddExtraRoots(generation);
    if (!GCMark_Run(generation, budget)) return false;
    if (cut.phase == GC_PHASE_MARK) cut.phase = GC_PHASE_RELEASE;
    if (cut.phase == GC_PHASE_RELEASE) {
        if (g_GCHandOff.threadedSweep && !GCHandOff_WaitAndRelease(budget)) return false;
        cut.phase = GC_PHASE_DISPOSE;
        cut.cursor = g_GC.collectRangeStart;
    }
    return GCSweep_Dispose(generation, budget);
}

// The sweep hands its objects over: to the thread as one batch, or released here at once.
void HandOver() {
    if (g_GCCut.threaded) {
        if (g_GCHandOff.count > 0)
            GCHandOff_Publish();
        else
            g_GCHandOff.lastFreeingTime.store(0, std::memory_order_relaxed);
    } else {
        GCHandOff_ReleaseNow();
    }
    g_GCHandOff.threadedSweep = g_GCCut.threaded;
}

} // namespace

void GC_Collect(int32_t generation, int32_t frame, bool complete) {
    const int64_t callStart = Timing_Time();
    GCMark_PrepareBitmap();
    if (g_GC.gcState == 0) {
        if (generation < 0 || generation >= GC_GENERATION_COUNT) return;
        GCMark_Start(generation);
    } else {
        generation = g_GC.collectedGenerationOfRun;
    }
    GCGeneration& gen = g_GCGenerations[generation];
    CGCBudget budget(callStart, complete);
    GCCut& cut = g_GCCut;
    if (cut.phase < GC_PHASE_SWEEP) {
        if (!MarkingDone(generation, budget)) {
            gen.collectionTime += Timing_Time() - callStart;
            return;
        }
        GCVerify_AfterMarking(generation);
        g_GC.markedGeneration = 5;
        if (cut.disposed) {
            g_GC.gcState = 2;
            g_GC.collectRangeStart = g_GC.collectRangeEnd = 0;
            cut.phase = GC_PHASE_MARK;
            gen.collectionTime += Timing_Time() - callStart;
            return;
        }
        GCSweep_Begin(generation, g_GC.multithreaded && GCThread_IsRunning());
    }
    if (cut.phase == GC_PHASE_SWEEP) {
        if (!GCSweep_Sweep(generation, budget)) {
            gen.collectionTime += Timing_Time() - callStart;
            return;
        }
        HandOver();
        if (!GCSweep_WantsCompaction(generation)) {
            Finish(generation, frame, callStart);
            return;
        }
        GCCompact_Begin(generation);
    }
    if (!GCCompact_Run(generation, budget)) {
        gen.collectionTime += Timing_Time() - callStart;
        return;
    }
    Finish(generation, frame, callStart);
}
