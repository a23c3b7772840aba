// GC_Update: the collector's step of each frame, and the choice of the generation the next
// collection takes.
#include "runner/core/gc/gc.h"
#include "runner/core/gc/gc_generation.h"
#include "runner/core/gc/gc_internal.h"
#include "runner/core/threads/timing.h"

namespace {

constexpr int32_t kLiveThreshold = 200;
constexpr int64_t kTimeThreshold = 500;
constexpr float kGrowthRatio = 2.0f;
constexpr float kFreedRatioLimit = 4.0f;
constexpr float kRelativeFreedLimit = 0.5f;
constexpr float kRatioGrowth = 1.1f;
constexpr float kTimeRatio = 2.0f;

// Whether the collection of G that just ended asks for an older one next.
bool Escalates(int32_t g) {
    GCGeneration& gen = g_GCGenerations[g];
    // Compares survivors with the baseline: 100 marked and 20 freed then, 250 and 50 now, gives
    // 200 / 80 = 2.5, above the limit of 2. A divisor below 1 counts as no growth, which also
    // avoids dividing by zero.
    float divisor = static_cast<float>(gen.baselineMarked - gen.baselineFreed);
    float growth =
        divisor < 1.0f ? 0.0f : static_cast<float>(gen.lastMarked - gen.lastFreed) / divisor;
    if (growth > kGrowthRatio) return true;
    if (g < 3 && gen.lastMarked > 0) {
        if (gen.freedRatio == 0.0f) return true;
        if (gen.freedRatio > 0.0f) {
            float r = static_cast<float>(gen.lastFreed) / static_cast<float>(gen.lastMarked);
            float old = gen.freedRatio;
            // The stored ratio grows by a tenth whenever this point is reached, whatever the
            // outcome, while the test uses the old value. With 0.5 stored and 40 freed of 200
            // marked, 0.2 / 0.5 = 0.4 escalates and 0.55 is kept.
            gen.freedRatio *= kRatioGrowth;
            if (r < kFreedRatioLimit && r / old < kRelativeFreedLimit) return true;
        }
    }
    if (g == 1 || g == 2) {
        int64_t previous = g_GCGenerations[g - 1].collectionTime;
        if (previous > 0 &&
            static_cast<float>(gen.collectionTime) / static_cast<float>(previous) > kTimeRatio)
            return true;
    }
    return false;
}

int32_t ChooseNext(int32_t g) {
    GCGeneration& gen = g_GCGenerations[g];
    // A small and quick collection returns to generation 0 before Escalates runs, so freedRatio is
    // left untouched.
    if (gen.lastMarked <= kLiveThreshold && gen.collectionTime <= kTimeThreshold) return 0;
    if (!Escalates(g)) return 0;
    int32_t next = g + 1;
    // Generation 4 is not chosen here, only on a caller's request such as GC_CollectAll. Staying
    // at 3 moves its marked baseline up, so later growth is measured from this collection.
    if (next >= 4) {
        next = 3;
        g_GCGenerations[3].baselineMarked = g_GCGenerations[3].lastMarked;
    }
    return next;
}

} // namespace

void GCCut_EndUnderWay() {
    if (!GCCut_SweepBegun()) {
        // Nothing was freed yet: the collection is dropped, its roots' set made whole again.
        if (g_GC.gcState == 1)
            while (g_GCGenerations[g_GC.collectedGenerationOfRun].TakeMoving()) {
            }
        g_GC.gcState = 0;
        g_GCCut.phase = GC_PHASE_MARK;
        return;
    }
    // The sweep may have freed objects already, so the collection cannot be dropped: it runs to
    // its end and is counted here.
    const int32_t g = g_GC.collectedGenerationOfRun;
    GC_Collect(g, g_GC.gcFrame, true);
    g_GC.lastCollectedGeneration = g;
    ++g_GC.gcFrame;
}

namespace {

void Update(int32_t generation) {
    g_GC.collectedThisFrame = 0;
    // A collector that is switched off still serves a request, but not a bare generation argument;
    // GC_CollectAll switches it on for that reason.
    if (!g_GC.enabled && !g_GC.collectRequested) return;
    bool complete = g_GC.collectRequested || generation >= 0;
    if (complete) GCCut_EndUnderWay();
    g_GC.collectRequested = 0;
    if (g_GC.gcState == 0) {
        // The generation may change only between collections; one under way continues with the
        // generation it began with.
        if (generation >= 0) g_GC.nextGeneration = generation;
        if (g_GC.nextGeneration < 0 || g_GC.nextGeneration >= GC_GENERATION_COUNT) return;
        for (int32_t g = 0; g < g_GC.nextGeneration; ++g)
            g_GCGenerations[g].ShrinkRememberedSet();
    }
    GC_Collect(g_GC.nextGeneration, g_GC.gcFrame, complete);
    // The collection was cut by its budget: the next call resumes it, and the frame is not counted
    // yet.
    if (g_GC.gcState == 1) return;
    // This outcome counts as a frame but skips ChooseNext, so the next step takes the same
    // generation again.
    if (g_GC.gcState == 2) {
        g_GC.lastCollectedGeneration = g_GC.nextGeneration;
        g_GC.gcState = 0;
        ++g_GC.gcFrame;
        return;
    }
    int32_t g = g_GC.nextGeneration;
    g_GC.lastCollectedGeneration = g;
    g_GC.nextGeneration = ChooseNext(g);
    ++g_GC.gcFrame;
}

} // namespace

void GC_Update(int32_t generation) {
    const int64_t start = Timing_Time();
    Update(generation);
    g_GC.lastUpdateTime = Timing_Time() - start;
}
