// The memory manager against the C heap. Small blocks: batches of 64 allocations of one size
// followed by their frees, on one thread and on four, sharing one size or each with its own.
// Bulk growth: 100,000 blocks held at once and freed in a scattered order, as a container's
// nodes are, again and again; a std::unordered_map of 100,000 text keys built and dropped on the
// runtime's operator new and on malloc; a std::vector grown to 8 MB by push_back.
#include "runner/core/memory/memory_manager.h"
#include "tests/bench/bench_ratios.h"
#include "tests/bench/bench_text_map.h"
#include "tests/bench/c_heap_allocator.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kBatch = 64;
constexpr int kBulk = 100000;
constexpr size_t kVectorItems = 1 << 20;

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

// A fixed scattered order of kBulk positions, the order a hash table's nodes are freed in.
const std::vector<int>& FreeOrder() {
    static const std::vector<int> order = [] {
        std::vector<int> o(kBulk);
        for (int i = 0; i < kBulk; ++i)
            o[size_t(i)] = i;
        std::shuffle(o.begin(), o.end(), std::mt19937(3));
        return o;
    }();
    return order;
}

// kBulk blocks of the size, each written whole as a node is, then freed in the scattered order.
template <void* (*Alloc)(size_t), void (*Free)(void*)> void BulkBlocks(benchmark::State& state) {
    const size_t size = SharedSize(state);
    std::vector<void*> blocks(kBulk);
    for (auto _ : state) {
        for (void*& block : blocks) {
            block = Alloc(size);
            std::fill_n(static_cast<char*>(block), size, char(1));
        }
        benchmark::DoNotOptimize(blocks.data());
        for (int i : FreeOrder())
            Free(blocks[size_t(i)]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBulk);
}
void BM_BulkMemoryManager(benchmark::State& state) {
    BulkBlocks<ManagerAlloc, ManagerFree>(state);
}
void BM_BulkMalloc(benchmark::State& state) {
    BulkBlocks<std::malloc, std::free>(state);
}

void BM_BulkMapOperatorNew(benchmark::State& state) {
    BenchTextMap_Build<std::unordered_map<std::string_view, int32_t>>(state);
}
void BM_BulkMapMalloc(benchmark::State& state) {
    BenchTextMap_Build<CHeapMap<std::string_view, int32_t>>(state);
}

template <typename Vector> void BulkVector(benchmark::State& state) {
    for (auto _ : state) {
        Vector items;
        for (size_t i = 0; i < kVectorItems; ++i)
            items.push_back(int64_t(i));
        benchmark::DoNotOptimize(items.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kVectorItems));
}
void BM_BulkVectorOperatorNew(benchmark::State& state) {
    BulkVector<std::vector<int64_t>>(state);
}
void BM_BulkVectorMalloc(benchmark::State& state) {
    BulkVector<std::vector<int64_t, CHeapAllocator<int64_t>>>(state);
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
BENCHMARK(BM_BulkMemoryManager)->Arg(16)->Arg(48)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BulkMalloc)->Arg(16)->Arg(48)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BulkMapOperatorNew)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BulkMapMalloc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BulkVectorOperatorNew)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BulkVectorMalloc)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    MemoryManager::Enable();
    std::vector<CBenchRatio> ratios;
    for (const char* size : {"16", "48", "64"})
        ratios.push_back({"bulk blocks", std::string("BM_BulkMalloc/") + size,
                          std::string("BM_BulkMemoryManager/") + size});
    ratios.push_back({"bulk map of text keys", "BM_BulkMapMalloc", "BM_BulkMapOperatorNew"});
    ratios.push_back({"bulk vector growth", "BM_BulkVectorMalloc", "BM_BulkVectorOperatorNew"});
    for (const char* size : {"8", "64", "512"})
        for (const char* threads : {"1", "4"})
            ratios.push_back(
                {"small batches",
                 std::string("BM_Malloc/") + size + "/real_time/threads:" + threads,
                 std::string("BM_MemoryManager/") + size + "/real_time/threads:" + threads});
    return BenchRatios_Main(argc, argv, std::move(ratios));
}
