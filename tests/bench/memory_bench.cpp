// Small-block speed of the memory manager against the C heap: batches of 64 allocations of one
// size followed by their frees, on one thread and on four, sharing one size or each with its own.
#include "runner/core/memory/memory_manager.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

constexpr int kBatch = 64;

void* ManagerAlloc(size_t size) {
    return MemoryManager::Alloc(size, __FILE__, __LINE__, false);
}
void ManagerFree(void* p) {
    MemoryManager::Free(p);
}

template <void* (*Alloc)(size_t), void (*Free)(void*)>
void AllocFree(benchmark::State& state, size_t size) {
    void* blocks[kBatch];
    for (auto _ : state) {
        for (void*& block : blocks)
            block = Alloc(size);
        benchmark::DoNotOptimize(blocks);
        for (void* block : blocks)
            Free(block);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

// The size of the benchmark's argument.
size_t SharedSize(const benchmark::State& state) {
    return static_cast<size_t>(state.range(0));
}
// 8, 16, 32 or 64 bytes by thread: each thread of four has a pool to itself.
size_t OwnSize(const benchmark::State& state) {
    return size_t{8} << state.thread_index() % 4;
}

void BM_MemoryManager(benchmark::State& state) {
    AllocFree<ManagerAlloc, ManagerFree>(state, SharedSize(state));
}
void BM_Malloc(benchmark::State& state) {
    AllocFree<std::malloc, std::free>(state, SharedSize(state));
}
void BM_MemoryManagerOwnSize(benchmark::State& state) {
    AllocFree<ManagerAlloc, ManagerFree>(state, OwnSize(state));
}
void BM_MallocOwnSize(benchmark::State& state) {
    AllocFree<std::malloc, std::free>(state, OwnSize(state));
}

BENCHMARK(BM_MemoryManager)
    ->RangeMultiplier(2)
    ->Range(8, 512)
    ->Threads(1)
    ->Threads(4)
    ->UseRealTime();
BENCHMARK(BM_Malloc)->RangeMultiplier(2)->Range(8, 512)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_MemoryManagerOwnSize)->Threads(4)->UseRealTime();
BENCHMARK(BM_MallocOwnSize)->Threads(4)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    MemoryManager::Enable();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
