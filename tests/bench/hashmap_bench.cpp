// COpenHashMap against std::unordered_map: insert and find 100,000 integer and text keys. The std
// map runs on the C library's malloc, as it does in a program without the runtime (its ratio's
// peer), and on the runtime's operator new, as the runtime's own std containers do.
#include "runner/core/memory/memory_manager.h"
#include "runner/core/util/open_hash_map.h"
#include "tests/bench/bench_ratios.h"
#include "tests/bench/bench_text_map.h"
#include "tests/bench/c_heap_allocator.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// Runs insert and find workloads as separate benchmarks over key lists shared by both map types.
// Insert benchmarks build a fresh map in each iteration, so growth and destruction are timed as
// well, while find benchmarks fill the map once before the loop. The functions for the standard
// map are templates, instantiated once for each allocator. main switches the pools on and hands
// BenchRatios_Main the name pairs to compare, which must match the registered names.
constexpr int kKeys = 100000;

// Built on the first call and shared afterwards, so both maps see the same keys in the same order.
// The fixed seed repeats them in each run. Should a key occur twice, it carries the same value, as
// values equal keys.
const std::vector<int32_t>& IntKeys() {
    static const std::vector<int32_t> keys = [] {
        std::mt19937 rng(7);
        std::vector<int32_t> k(kKeys);
        for (auto& key : k)
            key = static_cast<int32_t>(rng());
        return k;
    }();
    return keys;
}

void IntInsert_OpenHashMap(benchmark::State& state) {
    for (auto _ : state) {
        COpenHashMap<IntKey, int32_t> map;
        for (int32_t k : IntKeys())
            map.InsertInt(k, k);
        benchmark::DoNotOptimize(map.count);
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}

template <typename Map> void IntInsert_UnorderedMap(benchmark::State& state) {
    for (auto _ : state) {
        Map map;
        for (int32_t k : IntKeys())
            map[k] = k;
        benchmark::DoNotOptimize(map.size());
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}

void IntFind_OpenHashMap(benchmark::State& state) {
    COpenHashMap<IntKey, int32_t> map;
    for (int32_t k : IntKeys())
        map.InsertInt(k, k);
    for (auto _ : state) {
        // 64 bits, as the sum of 100,000 values of up to 2^31 in size can leave the range of
        // int32_t.
        int64_t sum = 0;
        // Every key was inserted above, so the result of FindInt is dereferenced without a test.
        for (int32_t k : IntKeys())
            sum += *map.FindInt(k);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}

template <typename Map> void IntFind_UnorderedMap(benchmark::State& state) {
    Map map;
    for (int32_t k : IntKeys())
        map[k] = k;
    for (auto _ : state) {
        int64_t sum = 0;
        for (int32_t k : IntKeys())
            sum += map.find(k)->second;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}

// Both maps keep pointers to the same texts; neither copies a key.
void TextInsert_OpenHashMap(benchmark::State& state) {
    for (auto _ : state) {
        COpenHashMap<StringKey, int32_t> map;
        int32_t i = 0;
        for (const std::string& k : BenchTextKeys())
            map.InsertString(k.c_str(), i++);
        benchmark::DoNotOptimize(map.count);
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}

// The timed loop is in BenchTextMap_Build; only the map type is chosen here.
template <typename Map> void TextInsert_UnorderedMap(benchmark::State& state) {
    BenchTextMap_Build<Map>(state);
}

void TextFind_OpenHashMap(benchmark::State& state) {
    COpenHashMap<StringKey, int32_t> map;
    int32_t i = 0;
    for (const std::string& k : BenchTextKeys())
        map.InsertString(k.c_str(), i++);
    for (auto _ : state) {
        // With kKeys texts the values are 0 to 99,999, and their sum of 4,999,950,000 needs 64
        // bits.
        int64_t sum = 0;
        for (const std::string& k : BenchTextKeys())
            sum += *map.FindString(k.c_str());
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}

template <typename Map> void TextFind_UnorderedMap(benchmark::State& state) {
    Map map;
    int32_t i = 0;
    for (const std::string& k : BenchTextKeys())
        map[k] = i++;
    for (auto _ : state) {
        int64_t sum = 0;
        // The lookup builds its string_view from c_str(), so the text's length is measured in each
        // find; COpenHashMap too is given only a pointer.
        for (const std::string& k : BenchTextKeys())
            sum += map.find(k.c_str())->second;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}

} // namespace

BENCHMARK(IntInsert_OpenHashMap);
// Name replaces the template spelling with the plain name that main's ratio table uses. The
// _OperatorNew variants are registered but take part in no ratio there.
BENCHMARK(IntInsert_UnorderedMap<CHeapMap<int32_t, int32_t>>)->Name("IntInsert_UnorderedMap");
BENCHMARK(IntInsert_UnorderedMap<std::unordered_map<int32_t, int32_t>>)
    ->Name("IntInsert_UnorderedMap_OperatorNew");
BENCHMARK(IntFind_OpenHashMap);
BENCHMARK(IntFind_UnorderedMap<CHeapMap<int32_t, int32_t>>)->Name("IntFind_UnorderedMap");
BENCHMARK(IntFind_UnorderedMap<std::unordered_map<int32_t, int32_t>>)
    ->Name("IntFind_UnorderedMap_OperatorNew");
BENCHMARK(TextInsert_OpenHashMap);
BENCHMARK(TextInsert_UnorderedMap<CHeapMap<std::string_view, int32_t>>)
    ->Name("TextInsert_UnorderedMap");
BENCHMARK(TextInsert_UnorderedMap<std::unordered_map<std::string_view, int32_t>>)
    ->Name("TextInsert_UnorderedMap_OperatorNew");
BENCHMARK(TextFind_OpenHashMap);
BENCHMARK(TextFind_UnorderedMap<CHeapMap<std::string_view, int32_t>>)
    ->Name("TextFind_UnorderedMap");
BENCHMARK(TextFind_UnorderedMap<std::unordered_map<std::string_view, int32_t>>)
    ->Name("TextFind_UnorderedMap_OperatorNew");

// The pools are on, as in the running game.
int main(int argc, char** argv) {
    // Comes before BenchRatios_Main, so the maps built by the benchmarks allocate with the pools
    // on.
    MemoryManager::Enable();
    std::vector<CBenchRatio> ratios;
    // IntInsert, for example, pairs IntInsert_UnorderedMap as the peer with IntInsert_OpenHashMap.
    for (const char* work : {"IntInsert", "IntFind", "TextInsert", "TextFind"})
        ratios.push_back(
            {work, std::string(work) + "_UnorderedMap", std::string(work) + "_OpenHashMap"});
    return BenchRatios_Main(argc, argv, std::move(ratios));
}
