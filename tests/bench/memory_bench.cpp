// Small-block speed of the memory manager against the C heap: batches of 64 allocations of one
// size followed by their frees, on one thread and on four.
#include "runner/core/memory_manager.h"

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

template <void* (*Alloc)(size_t), void (*Free)(void*)> void AllocFree(benchmark::State& state) {
    const auto size = static_cast<size_t>(state.range(0));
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

void BM_MemoryManager(benchmark::State& state) {
    AllocFree<ManagerAlloc, ManagerFree>(state);
}
void BM_Malloc(benchmark::State& state) {
    AllocFree<std::malloc, std::free>(state);
}

BENCHMARK(BM_MemoryManager)
    ->RangeMultiplier(2)
    ->Range(8, 512)
    ->Threads(1)
    ->Threads(4)
    ->UseRealTime();
BENCHMARK(BM_Malloc)->RangeMultiplier(2)->Range(8, 512)->Threads(1)->Threads(4)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    MemoryManager::Enable();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
