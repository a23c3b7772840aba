// The text-keyed map build that the hash map and memory benchmarks share: 100,000 texts of about
// twenty characters, made once, put as keys into a map of any kind that takes text views, and the
// map dropped, each round.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

constexpr int BENCH_TEXT_KEYS = 100000;

inline const std::vector<std::string>& BenchTextKeys() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> k;
        for (int i = 0; i < BENCH_TEXT_KEYS; ++i)
            k.push_back("variable_name_" + std::to_string(i * 7919));
        return k;
    }();
    return keys;
}

// Map takes std::string_view keys: it holds views of the texts and copies none.
template <typename Map> void BenchTextMap_Build(benchmark::State& state) {
    for (auto _ : state) {
        Map map;
        int32_t i = 0;
        for (const std::string& k : BenchTextKeys())
            map[k] = i++;
        benchmark::DoNotOptimize(map.size());
    }
    state.SetItemsProcessed(state.iterations() * BENCH_TEXT_KEYS);
}
