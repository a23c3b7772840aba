// The string and array built-ins on large inputs through Builtin_Call: string_split and
// string_replace_all over 100,000 pieces, array_sort of 100,000 numbers and of 100,000 texts.
#include "runner/code/builtins/builtin_call.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/values/script_array.h"
#include "runner/lib/system/init_functions.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>

namespace {

constexpr int kItems = 100000;

int32_t Row(const char* name) {
    // The function-local static runs this setup once, on the first lookup, so the memory manager
    // is enabled and the built-ins are registered before the first Function_Find. Later calls go
    // straight to the lookup.
    static bool registered = [] {
        MemoryManager::Enable();
        InitMathFunctions();
        return true;
    }();
    (void)registered;
    int32_t index = -1;
    Function_Find(name, &index);
    return index;
}

// Releases the cells of an array result, as the collector would (not timed).
void ReleaseCells(benchmark::State& state, RValue* result) {
    // A result that is not an array, or holds no array, is left as it is and the timer keeps
    // running.
    if (result->Kind() != VALUE_ARRAY || !result->pRefArray) return;
    state.PauseTiming();
    RValueArray* array = result->pRefArray;
    for (int32_t i = 0; i < array->length; ++i)
        RValue_Free(array->Item(i));
    // With the length at zero, the freed cells no longer count as live when the same result goes
    // into the next call or into the final RValue_Free.
    array->length = 0;
    state.ResumeTiming();
}

// "w0,w1,...": 100,000 words joined by commas.
const std::string& Words() {
    static const std::string text = [] {
        std::string t;
        // The first word takes no comma, so 100,000 words have 99,999 commas between them. The
        // numbers wrap at 977: i = 976 gives "w976" and i = 977 gives "w0" again.
        for (int i = 0; i < kItems; ++i)
            t += (i ? ",w" : "w") + std::to_string(i % 977);
        return t;
    }();
    return text;
}

void Run(int32_t row, RValue* result, int32_t argc, RValue** args) {
    Builtin_Call(nullptr, nullptr, result, argc, row, args);
}

void BM_StringSplit(benchmark::State& state) {
    int32_t row = Row("string_split");
    RValue text{}, delimiter{}, result{};
    RValue_InitString(&text, Words().c_str());
    RValue_InitString(&delimiter, ",");
    RValue* args[] = {&text, &delimiter};
    int32_t pieces = 0;
    for (auto _ : state) {
        Run(row, &result, 2, args);
        // Read before ReleaseCells, which sets the length to 0.
        pieces = result.pRefArray->length;
        ReleaseCells(state, &result);
    }
    state.counters["pieces"] = pieces;
    RValue_Free(&result);
    RValue_Free(&text);
    RValue_Free(&delimiter);
}
BENCHMARK(BM_StringSplit)->Unit(benchmark::kMillisecond);

void BM_StringReplaceAll(benchmark::State& state) {
    int32_t row = Row("string_replace_all");
    RValue text{}, old{}, replacement{}, result{};
    RValue_InitString(&text, Words().c_str());
    RValue_InitString(&old, ",");
    // One byte longer than the text it replaces, so the output outgrows the input by 99,999 bytes,
    // one for each comma.
    RValue_InitString(&replacement, ", ");
    RValue* args[] = {&text, &old, &replacement};
    for (auto _ : state) {
        Run(row, &result, 3, args);
        benchmark::DoNotOptimize(result.pRefString);
    }
    state.counters["bytes"] = result.pRefString->length;
    RValue_Free(&result);
    RValue_Free(&text);
    RValue_Free(&old);
    RValue_Free(&replacement);
}
BENCHMARK(BM_StringReplaceAll)->Unit(benchmark::kMillisecond);

// Sorts a fresh copy of 100,000 shuffled cells each time; the copy is not timed.
void SortBench(benchmark::State& state, bool texts) {
    int32_t row = Row("array_sort");
    RValue source{};
    RValueArray* values = Array_MakeNew(&source);
    Array_SetLength(values, kItems);
    // The fixed seed gives the same values on each run, and the number and text cases draw the
    // same sequence.
    std::mt19937 rng(5);
    for (int32_t i = 0; i < kItems; ++i) {
        if (texts)
            RValue_InitString(values->Item(i), ("k" + std::to_string(rng() % 1000000)).c_str());
        else
            values->Item(i)->val = static_cast<double>(rng() % 1000000);
    }
    RValue target{}, ascending{}, result{};
    Array_MakeNew(&target);
    ascending.val = 1;
    ascending.kind = VALUE_BOOL;
    RValue* args[] = {&target, &ascending};
    for (auto _ : state) {
        state.PauseTiming();
        RValueArray* array = target.pRefArray;
        // Empty on the first pass; later passes free the copies left from the previous sort.
        for (int32_t i = 0; i < array->length; ++i)
            RValue_Free(array->Item(i));
        // Going through zero makes the next call grow the array from empty, so no freed cell is
        // carried over as a live one.
        Array_SetLength(array, 0);
        Array_SetLength(array, kItems);
        // Copying from the untouched source restores the shuffled order; without it, passes after
        // the first would sort data already in order.
        for (int32_t i = 0; i < kItems; ++i)
            RValue_Copy(array->Item(i), values->Item(i));
        state.ResumeTiming();
        Run(row, &result, 2, args);
    }
    RValue_Free(&target);
    RValue_Free(&source);
}

void BM_ArraySortNumbers(benchmark::State& state) {
    SortBench(state, false);
}
BENCHMARK(BM_ArraySortNumbers)->Unit(benchmark::kMillisecond);

void BM_ArraySortTexts(benchmark::State& state) {
    SortBench(state, true);
}
BENCHMARK(BM_ArraySortTexts)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
