// The collector under a game-like load: 100,000 structs stay live while 1,000,000 short-lived
// structs of a few members each are made, 2,000 a frame, each frame's batch dying the frame
// after. Reports the collections, the longest per-frame collector step (the pause) and the
// collector's time per 1,000 objects made, with freeing on the thread and on the main thread.
// The rest of a frame (drawing, the wait) gives the thread time to release its batch: the loop
// lets it finish outside the timed step, as a 16 ms frame would.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>

#include <thread>

#include "runner/core/gc/gc_internal.h"
#include "runner/core/gc/gc_verify.h"
#include "runner/core/threads/timing.h"
#include "tests/core/gc_test_world.h"

namespace {

using namespace gc_test;

constexpr int32_t kLive = 100000;
constexpr int32_t kShortLived = 1000000;
constexpr int32_t kPerFrame = 2000;

VVObjectBase* MakeStruct(VVObjectBase* link, int32_t i) {
    VVObjectBase* o = NewStruct();
    o->AddReal("x", i, 0);
    o->AddReal("y", i * 0.5, 0);
    o->AddBool("alive", 1, 0);
    o->AddObject("link", link, 0);
    return o;
}

void BM_GCShortLivedStructs(benchmark::State& state) {
    World();
    GC_SetVerifyMode(GC_VERIFY_OFF);
    GC_SetMultithreaded(state.range(0) != 0);
    if (state.range(0)) GC_StartThread();
    for (auto _ : state) {
        // The live set, made old by full collections as a game's loaded state would be.
        VVObjectBase* head = nullptr;
        for (int32_t i = 0; i < kLive; ++i)
            head = MakeStruct(head, i);
        SetGlobal("live", head);
        GC_Update(4);
        GC_Update(4);

        int32_t collections = 0;
        int64_t longest = 0;
        int64_t total = 0;
        for (int32_t made = 0; made < kShortLived; made += kPerFrame) {
            VVObjectBase* batch = nullptr;
            for (int32_t i = 0; i < kPerFrame; ++i)
                batch = MakeStruct(i % 7 == 0 ? head : batch, i);
            SetGlobal("frame", batch);
            int64_t start = Timing_Time();
            GC_Update(-1);
            int64_t pause = Timing_Time() - start;
            longest = std::max(longest, pause);
            total += pause;
            collections += g_GC.collectedThisFrame;
            while (!GCHandOff_BatchFinished())
                std::this_thread::yield();
        }
        state.counters["collections"] = collections;
        state.counters["longest_pause_us"] = static_cast<double>(longest);
        state.counters["total_gc_ms"] = static_cast<double>(total) / 1000.0;
        state.counters["gc_us_per_1000_objects"] =
            static_cast<double>(total) / (kShortLived / 1000.0);
        SetGlobal("live", nullptr);
        SetGlobal("frame", nullptr);
        GC_CollectAll();
    }
    GC_StopThread();
}
BENCHMARK(BM_GCShortLivedStructs)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

// An incremental collection of generations 0 to 3 over the 100,000 live structs, as the
// generation choice escalates to for a growing live set: its slices and its longest step
// (the last one sweeps and compacts).
void BM_GCOlderGenerationSteps(benchmark::State& state) {
    World();
    GC_SetVerifyMode(GC_VERIFY_OFF);
    GC_SetMultithreaded(true);
    GC_StartThread();
    VVObjectBase* head = nullptr;
    for (int32_t i = 0; i < kLive; ++i)
        head = MakeStruct(head, i);
    SetGlobal("live", head);
    GC_Update(4);
    int64_t longest = 0;
    int64_t steps = 0;
    for (auto _ : state) {
        for (int32_t i = 0; i < kPerFrame; ++i)
            MakeStruct(head, i);
        g_GC.nextGeneration = 3;
        int64_t total = 0;
        do {
            int64_t start = Timing_Time();
            GC_Update(-1);
            int64_t step = Timing_Time() - start;
            total += step;
            longest = std::max(longest, step);
            ++steps;
            while (!GCHandOff_BatchFinished())
                std::this_thread::yield();
        } while (g_GC.gcState == 1);
        state.SetIterationTime(static_cast<double>(total) / 1e6);
    }
    state.counters["steps_per_collection"] =
        static_cast<double>(steps) / static_cast<double>(state.iterations());
    state.counters["longest_step_us"] = static_cast<double>(longest);
    SetGlobal("live", nullptr);
    GC_CollectAll();
    GC_StopThread();
}
BENCHMARK(BM_GCOlderGenerationSteps)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
