// The collector under game-like loads: 100,000 structs live while 1,000,000 short-lived ones
// are made, 2,000 a frame (the collections, the longest per-frame collector step and the time
// per 1,000 objects made, freeing on the thread and on the main thread); an older generations'
// collection stepped to its end; and a large world loaded, played and dropped for another (the
// longest step of each part). The rest of a frame (drawing, the wait) gives the thread time to
// release its batch: the loops let it finish outside the timed step, as a 16 ms frame would.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>

#include <thread>

#include "runner/core/gc/gc_array_thing.h"
#include "runner/core/gc/gc_internal.h"
#include "runner/core/gc/gc_object_table.h"
#include "runner/core/gc/gc_verify.h"
#include "runner/core/objects/weak_ref.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/script_array.h"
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
// generation choice escalates to for a growing live set: its slices and its longest step.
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

// A large world as a sliced load makes it: chunks of 64 tile structs in an array, each tile
// with five members and a shared string, 32 chunks a frame beside the parse's garbage; then
// frames of play; then a passage: the world is dropped and a world half its size is loaded,
// and the frames go on until the old world is freed. Reports the collector's longest
// step in each part, the frames the freeing takes and the most objects alive at once.
VVObjectBase* MakeChunk(int32_t index, const RValue* sprite) {
    VVObjectBase* chunk = NewStruct();
    chunk->AddReal("chunk_x", index % 84, 0);
    chunk->AddReal("chunk_y", index / 84, 0);
    RValueArray* tiles = Array_Create();
    Array_SetLength(tiles, 64);
    for (int32_t t = 0; t < 64; ++t) {
        VVObjectBase* tile = NewStruct();
        tile->AddReal("tile_x", t / 8, 0);
        tile->AddReal("tile_y", t % 8, 0);
        tile->AddReal("biome", index % 5, 0);
        tile->AddBool("water", t % 3 == 0, 0);
        GC_StoreMember(tile, Slot("sprite"), sprite);
        RValue value{};
        ObjectValue(&value, tile);
        GC_StoreValue(tiles->owner, tiles->Item(t), &value);
    }
    RValue tilesValue{};
    tilesValue.pRefArray = tiles;
    tilesValue.kind = VALUE_ARRAY;
    GC_StoreMember(chunk, Slot("tile_data"), &tilesValue);
    RValue_Free(&tilesValue);
    return chunk;
}

struct CWorldRun {
    int64_t longest[3] = {};
    int32_t part = 0;
    int32_t peak = 0;
    int32_t frames = 0;

    void Frame() {
        ++frames;
        int64_t start = Timing_Time();
        GC_Update(-1);
        longest[part] = std::max(longest[part], Timing_Time() - start);
        peak = std::max(peak, g_GCObjectTable.liveCount);
        // The rest of the frame: the thread releases its batch meanwhile.
        while (!GCHandOff_BatchFinished())
            std::this_thread::yield();
    }

    // Loads a world into the global's member, a batch of chunks a frame.
    void Load(const char* name, int32_t chunks, const RValue* sprite) {
        VVObjectBase* last = nullptr;
        for (int32_t c = 0; c < chunks; ++c) {
            VVObjectBase* chunk = MakeChunk(c, sprite);
            if (last)
                Set(last, "next", chunk);
            else
                SetGlobal(name, chunk);
            last = chunk;
            for (int32_t i = 0; i < 64; ++i)
                MakeStruct(nullptr, i); // the record's parsed values, dropped
            if (c % 32 == 31) Frame();
        }
    }

    // A frame of play: a batch of short-lived structs.
    void Play() {
        VVObjectBase* batch = nullptr;
        for (int32_t i = 0; i < 500; ++i)
            batch = MakeStruct(batch, i);
        SetGlobal("frame", batch);
        Frame();
    }
};

void BM_GCLargeWorldLongestStep(benchmark::State& state) {
    World();
    GC_SetVerifyMode(GC_VERIFY_OFF);
    GC_SetMultithreaded(true);
    GC_StartThread();
    const int32_t chunks = static_cast<int32_t>(state.range(0));
    RValue sprite{};
    RValue_InitString(&sprite, "spr_grass");
    for (auto _ : state) {
        CWorldRun run;
        run.Load("world", chunks, &sprite);
        run.part = 1;
        for (int32_t f = 0; f < 600; ++f)
            run.Play();
        run.part = 2;
        // Weak references to the world's first and last chunk tell when it is gone.
        VVObjectBase* ends[2] = {Get(World(), "world"), nullptr};
        for (VVObjectBase* c = ends[0]; c; c = Get(c, "next"))
            ends[1] = c;
        CWeakRef* gone[2];
        for (int32_t i = 0; i < 2; ++i) {
            gone[i] = new CWeakRef();
            gone[i]->SetTarget(ends[i]);
            ends[i]->AddChild(gone[i]);
            SetGlobal(i ? "last" : "first", gone[i]);
        }
        SetGlobal("world", nullptr);
        const int32_t dropped = run.frames;
        run.Load("other", chunks / 2, &sprite);
        while ((gone[0]->Live() || gone[1]->Live()) && run.frames - dropped < 20000)
            run.Play();
        state.counters["objects_at_most"] = run.peak;
        state.counters["longest_step_load_ms"] = static_cast<double>(run.longest[0]) / 1000.0;
        state.counters["longest_step_play_ms"] = static_cast<double>(run.longest[1]) / 1000.0;
        state.counters["longest_step_passage_ms"] = static_cast<double>(run.longest[2]) / 1000.0;
        state.counters["frames_to_free_world"] = run.frames - dropped;
        for (const char* name : {"other", "frame", "first", "last"})
            SetGlobal(name, nullptr);
        GC_CollectAll();
    }
    RValue_Free(&sprite);
    GC_StopThread();
}
BENCHMARK(BM_GCLargeWorldLongestStep)
    ->Arg(13600)
    ->Arg(27200)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
