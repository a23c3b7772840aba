// json_stringify and json_parse of a nested struct of about 1 MB of text, through Builtin_Call,
// beside json-c alone on the same text. tests/bench/json_bench.py times Python's json module on
// the same shape.
#include "runner/code/builtins/builtin_call.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/objects/script_object.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/values/script_array.h"
#include "runner/run/startup/init_lfc_functions.h"

#include <benchmark/benchmark.h>
#include <json-c/json_object.h>
#include <json-c/json_tokener.h>

#include <cstdio>
#include <string>

namespace {

constexpr int kRows = 10000;

int32_t Row(const char* name) {
    static bool registered = [] {
        MemoryManager::Enable();
        InitFileFunctions();
        return true;
    }();
    (void)registered;
    int32_t index = -1;
    Function_Find(name, &index);
    return index;
}

void SetReal(RValue* v, double d) {
    v->val = d;
    v->flags = 0;
    v->kind = VALUE_REAL;
}

VVObjectBase* NewStruct(RValue* v) {
    VVObjectBase* object = Struct_CreateValue(v);
    Struct_InitObject(v);
    return object;
}

// {"rows": [{"id", "name", "x", "tags": [3 texts], "pos": {"x", "y"}, "flag"} x 10,000]}.
void BuildDocument(RValue* top) {
    VVObjectBase* root = NewStruct(top);
    RValue rows{};
    RValueArray* array = Array_MakeNew(&rows);
    Array_SetLength(array, kRows);
    for (int i = 0; i < kRows; ++i) {
        RValue row{};
        VVObjectBase* r = NewStruct(&row);
        RValue v{};
        SetReal(&v, i);
        r->AddRValue("id", &v, 7);
        RValue_InitString(&v, ("item_" + std::to_string(i)).c_str());
        r->AddRValue("name", &v, 7);
        RValue_Free(&v);
        SetReal(&v, i * 0.5);
        r->AddRValue("x", &v, 7);
        RValue tags{};
        RValueArray* t = Array_MakeNew(&tags);
        Array_SetLength(t, 3);
        RValue_InitString(t->Item(0), "alpha");
        RValue_InitString(t->Item(1), "beta");
        RValue_InitString(t->Item(2), "gamma");
        r->AddRValue("tags", &tags, 7);
        RValue_Free(&tags);
        RValue pos{};
        VVObjectBase* p = NewStruct(&pos);
        SetReal(&v, i);
        p->AddRValue("x", &v, 7);
        SetReal(&v, -i);
        p->AddRValue("y", &v, 7);
        r->AddRValue("pos", &pos, 7);
        v.val = i % 2 == 0 ? 1.0 : 0.0;
        v.kind = VALUE_BOOL;
        r->AddRValue("flag", &v, 7);
        RValue_Copy(array->Item(i), &row);
    }
    root->AddRValue("rows", &rows, 7);
    RValue_Free(&rows);
}

const RValue& Document() {
    static RValue document{};
    static bool built = [] {
        Row("json_parse");
        BuildDocument(&document);
        return true;
    }();
    (void)built;
    return document;
}

std::string Stringify() {
    RValue result{};
    RValue* args[1] = {const_cast<RValue*>(&Document())};
    Builtin_Call(nullptr, nullptr, &result, 1, Row("json_stringify"), args);
    std::string text = RValue_GetText(&result);
    RValue_Free(&result);
    return text;
}

const std::string& Text() {
    static const std::string text = Stringify();
    return text;
}

void BM_JsonStringify(benchmark::State& state) {
    int32_t row = Row("json_stringify");
    RValue* args[1] = {const_cast<RValue*>(&Document())};
    for (auto _ : state) {
        RValue result{};
        Builtin_Call(nullptr, nullptr, &result, 1, row, args);
        benchmark::DoNotOptimize(result.pRefString);
        RValue_Free(&result);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Text().size()));
}
BENCHMARK(BM_JsonStringify)->Unit(benchmark::kMillisecond);

void BM_JsonParse(benchmark::State& state) {
    int32_t row = Row("json_parse");
    RValue text{};
    RValue_InitString(&text, Text().c_str());
    RValue* args[1] = {&text};
    for (auto _ : state) {
        RValue result{};
        Builtin_Call(nullptr, nullptr, &result, 1, row, args);
        benchmark::DoNotOptimize(result.pObj);
        RValue_Free(&result);
    }
    RValue_Free(&text);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Text().size()));
}
BENCHMARK(BM_JsonParse)->Unit(benchmark::kMillisecond);

// json-c alone: the text tokenized, and the tokenized document written again.
void BM_JsonCParse(benchmark::State& state) {
    for (auto _ : state) {
        json_object* json = json_tokener_parse(Text().c_str());
        benchmark::DoNotOptimize(json);
        json_object_put(json);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Text().size()));
}
BENCHMARK(BM_JsonCParse)->Unit(benchmark::kMillisecond);

void BM_JsonCWrite(benchmark::State& state) {
    json_object* json = json_tokener_parse(Text().c_str());
    for (auto _ : state) {
        // A fresh copy each time: json-c keeps the text it wrote on the object.
        json_object* copy = nullptr;
        json_object_deep_copy(json, &copy, nullptr);
        benchmark::DoNotOptimize(json_object_to_json_string_ext(copy, JSON_C_TO_STRING_PLAIN));
        json_object_put(copy);
    }
    json_object_put(json);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Text().size()));
}
BENCHMARK(BM_JsonCWrite)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::printf("document text: %zu bytes\n", Text().size());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
