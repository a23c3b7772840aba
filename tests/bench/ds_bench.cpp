// ds_map through its built-ins against std::unordered_map: set and find 100,000 numeric and
// text keys. The map keeps its fixed 256 buckets; the "Buckets" rows give it 131,072. The std
// map runs on the C library's malloc, as in a program without the runtime; the ratios of its
// times to the ds map's close the run.
#include "runner/code/builtins/builtin_call.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/run/startup/init_lfc_functions.h"

#include "tests/bench/bench_ratios.h"
#include "tests/bench/c_heap_allocator.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Times storing and looking up 100,000 number and text keys in the script-side map, called through
// its built-in rows, and in a standard hash map, then compares the two. AllKeys and Builtins build
// the shared keys and row indices once, on first use, and the benchmarks only read them
// afterwards. DsMapSet and DsMapFind do the work for the ds rows, with Fill, Destroy and Run
// making the calls; the standard rows carry their own loops over the same keys. main enables the
// memory manager before any benchmark runs, so the keys are made after that.
constexpr int kKeys = 100000;

// Writes the value, flags and kind in place and releases nothing, so v must not hold a string or
// other owned value at that point.
void SetReal(RValue* v, double d) {
    v->val = d;
    v->flags = 0;
    v->kind = VALUE_REAL;
}

// The keys as script values, made once.
struct Keys {
    std::vector<RValue> reals;
    std::vector<RValue> texts;
    std::vector<std::string> strings;
    Keys() : reals(kKeys), texts(kKeys) {
        for (int i = 0; i < kKeys; ++i) {
            // Each i gives a different number, and odd ones give a fraction: 1 becomes 7919.5, 2
            // becomes 15839. Halves are exact in a double, so a looked-up key equals the stored
            // one bit for bit.
            SetReal(&reals[i], i * 7919.5);
            // The largest product, 99,999 * 7919 = 791,892,081, fits a 32-bit int; it would
            // overflow from about 271,000 keys on.
            strings.push_back("variable_name_" + std::to_string(i * 7919));
            std::memset(static_cast<void*>(&texts[i]), 0, sizeof(RValue));
            RValue_InitString(&texts[i], strings.back().c_str());
        }
    }
};

const Keys& AllKeys() {
    // Built on the first call, which the benchmarks make outside their timed loops, so making the
    // keys adds nothing to a measured time.
    static const Keys keys;
    return keys;
}

// Built-in rows looked up by name, with the DS group registered once.
struct Rows {
    int32_t create, destroy, set, find;
    Rows() {
        InitDSFunctions();
        Function_Find("ds_map_create", &create);
        Function_Find("ds_map_destroy", &destroy);
        Function_Find("ds_map_set", &set);
        Function_Find("ds_map_find_value", &find);
    }
};

const Rows& Builtins() {
    static const Rows rows;
    return rows;
}

// The braces at the call site make a temporary array of pointers that lives until Run returns. Its
// elements are const, hence the cast for Builtin_Call's parameter.
void Run(int32_t row, RValue* result, std::initializer_list<RValue*> args) {
    Builtin_Call(nullptr, nullptr, result, static_cast<int32_t>(args.size()), row,
                 const_cast<RValue**>(args.begin()));
}

// A new map (bucket count 0 for the default) filled with the keys.
void Fill(RValue* map, const std::vector<RValue>& keys, int32_t buckets) {
    const Rows& rows = Builtins();
    RValue count{};
    SetReal(&count, buckets);
    // With 0 the built-in gets no argument at all, not a count of 0, which leaves the size to it.
    if (buckets)
        Run(rows.create, map, {&count});
    else
        Run(rows.create, map, {});
    RValue value{};
    RValue result{};
    for (int i = 0; i < kKeys; ++i) {
        SetReal(&value, i);
        Run(rows.set, &result, {map, const_cast<RValue*>(&keys[i]), &value});
    }
}

void Destroy(RValue* map) {
    RValue result{};
    Run(Builtins().destroy, &result, {map});
}

// Creating the map is timed together with the 100,000 sets, since each pass needs a fresh one;
// only destroying it is kept out by the pause. Without Destroy each pass would leave another full
// map behind.
void DsMapSet(benchmark::State& state, const std::vector<RValue>& keys, int32_t buckets) {
    for (auto _ : state) {
        RValue map{};
        Fill(&map, keys, buckets);
        state.PauseTiming();
        Destroy(&map);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}

// The map is filled once before the loop and not changed in it, so a pass times lookups alone.
// Each key was stored with its index as a real, so val is read without checking the kind; a pass
// adds up 0 to 99,999, which is 4,999,950,000.
void DsMapFind(benchmark::State& state, const std::vector<RValue>& keys, int32_t buckets) {
    RValue map{};
    Fill(&map, keys, buckets);
    const Rows& rows = Builtins();
    RValue result{};
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < kKeys; ++i) {
            Run(rows.find, &result, {&map, const_cast<RValue*>(&keys[i])});
            sum += result.val;
        }
        benchmark::DoNotOptimize(sum);
    }
    Destroy(&map);
    state.SetItemsProcessed(state.iterations() * kKeys);
}

void RealSet_DsMap(benchmark::State& state) {
    DsMapSet(state, AllKeys().reals, 0);
}
void RealFind_DsMap(benchmark::State& state) {
    DsMapFind(state, AllKeys().reals, 0);
}
void TextSet_DsMap(benchmark::State& state) {
    DsMapSet(state, AllKeys().texts, 0);
}
void TextFind_DsMap(benchmark::State& state) {
    DsMapFind(state, AllKeys().texts, 0);
}
void RealSet_DsMapBuckets(benchmark::State& state) {
    // 100,000 keys over 131,072 buckets (2 to the 17th) come to about 0.76 a bucket, against about
    // 391 with 256.
    DsMapSet(state, AllKeys().reals, 131072);
}
void RealFind_DsMapBuckets(benchmark::State& state) {
    DsMapFind(state, AllKeys().reals, 131072);
}
void TextSet_DsMapBuckets(benchmark::State& state) {
    DsMapSet(state, AllKeys().texts, 131072);
}
void TextFind_DsMapBuckets(benchmark::State& state) {
    DsMapFind(state, AllKeys().texts, 131072);
}

void RealSet_StdUnorderedMap(benchmark::State& state) {
    const auto& keys = AllKeys().reals;
    for (auto _ : state) {
        CHeapMap<double, double> map;
        for (int i = 0; i < kKeys; ++i)
            map[keys[i].val] = i;
        benchmark::DoNotOptimize(map.size());
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}

// The iterator from find is dereferenced unchecked, which holds because the same key list filled
// the map.
void RealFind_StdUnorderedMap(benchmark::State& state) {
    const auto& keys = AllKeys().reals;
    CHeapMap<double, double> map;
    for (int i = 0; i < kKeys; ++i)
        map[keys[i].val] = i;
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < kKeys; ++i)
            sum += map.find(keys[i].val)->second;
        // Nothing else reads the sum; without this the compiler could drop the lookups.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}

void TextSet_StdUnorderedMap(benchmark::State& state) {
    const auto& keys = AllKeys().strings;
    for (auto _ : state) {
        CHeapMap<CHeapString, double, CHeapStringHash, std::equal_to<>> map;
        for (int i = 0; i < kKeys; ++i)
            map[CHeapString(keys[i].data(), keys[i].size())] = i;
        benchmark::DoNotOptimize(map.size());
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}

void TextFind_StdUnorderedMap(benchmark::State& state) {
    const auto& keys = AllKeys().strings;
    // The transparent std::equal_to<>, together with the hash, lets find take a string_view, so
    // the timed lookups build no CHeapString.
    CHeapMap<CHeapString, double, CHeapStringHash, std::equal_to<>> map;
    for (int i = 0; i < kKeys; ++i)
        map[CHeapString(keys[i].data(), keys[i].size())] = i;
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < kKeys; ++i)
            sum += map.find(std::string_view(keys[i]))->second;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}

} // namespace

// BENCHMARK names a row after its function, and main spells those names out for the ratios, so a
// renamed function must be renamed there too.
BENCHMARK(RealSet_DsMap)->Unit(benchmark::kMillisecond);
BENCHMARK(RealSet_DsMapBuckets)->Unit(benchmark::kMillisecond);
BENCHMARK(RealSet_StdUnorderedMap)->Unit(benchmark::kMillisecond);
BENCHMARK(RealFind_DsMap)->Unit(benchmark::kMillisecond);
BENCHMARK(RealFind_DsMapBuckets)->Unit(benchmark::kMillisecond);
BENCHMARK(RealFind_StdUnorderedMap)->Unit(benchmark::kMillisecond);
BENCHMARK(TextSet_DsMap)->Unit(benchmark::kMillisecond);
BENCHMARK(TextSet_DsMapBuckets)->Unit(benchmark::kMillisecond);
BENCHMARK(TextSet_StdUnorderedMap)->Unit(benchmark::kMillisecond);
BENCHMARK(TextFind_DsMap)->Unit(benchmark::kMillisecond);
BENCHMARK(TextFind_DsMapBuckets)->Unit(benchmark::kMillisecond);
BENCHMARK(TextFind_StdUnorderedMap)->Unit(benchmark::kMillisecond);

// The pools are on, as in the running game.
int main(int argc, char** argv) {
    MemoryManager::Enable();
    // Four kinds of work times two ds variants make eight pairs, such as RealFind_DsMapBuckets
    // with RealFind_StdUnorderedMap.
    std::vector<CBenchRatio> ratios;
    for (const char* work : {"RealSet", "RealFind", "TextSet", "TextFind"})
        for (const char* ours : {"_DsMap", "_DsMapBuckets"})
            ratios.push_back({std::string(work) + ours, std::string(work) + "_StdUnorderedMap",
                              std::string(work) + ours});
    return BenchRatios_Main(argc, argv, std::move(ratios));
}
