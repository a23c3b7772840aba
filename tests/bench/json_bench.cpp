// json_stringify and json_parse of a nested struct of about 1 MB of text, through Builtin_Call,
// beside json-c alone on the same text (its parse, and its write of the document it holds) and
// beside the tokenizer's road (json-c's objects converted to values, as json_parse read before it
// read the text itself). With JSON_BENCH_WORLD naming a world file the game saved, the same three
// reads of that file too. The ratios of json-c's CPU time to ours close the run.
// tests/bench/json_bench.py times Python's json module on the same shape.
#include "runner/code/builtins/builtin_call.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/gc/gc.h"
#include "runner/core/gc/gc_thread.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/objects/script_object.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/values/script_array.h"
#include "runner/data/json/json_convert.h"
#include "runner/run/startup/init_lfc_functions.h"
#include "tests/bench/bench_ratios.h"

#include <benchmark/benchmark.h>
#include <json-c/json_object.h>
#include <json-c/json_tokener.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

RValue g_document{};

VVObjectBase* DocumentRoot() {
    return g_document.pObj;
}

// Kept from the collections the parse cases make.
const RValue& Document() {
    static bool built = [] {
        Row("json_parse");
        BuildDocument(&g_document);
        GC_AddRootSource(DocumentRoot);
        return true;
    }();
    (void)built;
    return g_document;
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
BENCHMARK(BM_JsonStringify)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

const std::string& WorldText() {
    static const std::string text = [] {
        const char* path = std::getenv("JSON_BENCH_WORLD");
        std::ifstream file(path ? path : "");
        std::ostringstream contents;
        contents << file.rdbuf();
        return contents.str();
    }();
    return text;
}

// The text of the benchmark's argument: 0 the document, 1 the world file.
const std::string& TextOf(const benchmark::State& state) {
    return state.range(0) == 0 ? Text() : WorldText();
}

bool Skipped(benchmark::State& state) {
    if (!TextOf(state).empty()) return false;
    state.SkipWithError("no world file (JSON_BENCH_WORLD)");
    return true;
}

// json-c alone: the text tokenized and its objects released. It runs ahead of the runner's
// cases, on a heap they have not yet grown.
void BM_JsonCParse(benchmark::State& state) {
    if (Skipped(state)) return;
    for (auto _ : state) {
        json_object* json = json_tokener_parse(TextOf(state).c_str());
        benchmark::DoNotOptimize(json);
        json_object_put(json);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(TextOf(state).size()));
}
BENCHMARK(BM_JsonCParse)->Arg(0)->Arg(1)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// Each read's values are collected before the next one, within the timing, as json-c's case
// releases its objects: a running game collects every frame, and without it every read would
// land on fresh memory.
void BM_JsonParse(benchmark::State& state) {
    if (Skipped(state)) return;
    int32_t row = Row("json_parse");
    RValue text{};
    RValue_InitString(&text, TextOf(state).c_str());
    RValue* args[1] = {&text};
    for (auto _ : state) {
        RValue result{};
        Builtin_Call(nullptr, nullptr, &result, 1, row, args);
        benchmark::DoNotOptimize(result.pObj);
        RValue_Free(&result);
        GC_CollectAll();
    }
    RValue_Free(&text);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(TextOf(state).size()));
}
BENCHMARK(BM_JsonParse)->Arg(0)->Arg(1)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// The tokenizer's road: json-c's objects, then the values made from them, collected as above.
void BM_JsonParseTokenizer(benchmark::State& state) {
    if (Skipped(state)) return;
    Row("json_parse");
    for (auto _ : state) {
        int32_t error = 0;
        JsonObjectPtr json(Json_Tokenize(TextOf(state).c_str(), &error));
        RValue result{};
        Json_ToRValue(&result, "", json.get());
        benchmark::DoNotOptimize(result.pObj);
        RValue_Free(&result);
        GC_CollectAll();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(TextOf(state).size()));
}
BENCHMARK(BM_JsonParseTokenizer)
    ->Arg(0)
    ->Arg(1)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

// json-c writing the document it holds, as it writes any document: anew on each call, into the
// buffer the document keeps.
void BM_JsonCWrite(benchmark::State& state) {
    json_object* json = json_tokener_parse(Text().c_str());
    for (auto _ : state)
        benchmark::DoNotOptimize(json_object_to_json_string_ext(json, JSON_C_TO_STRING_PLAIN));
    json_object_put(json);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Text().size()));
}
BENCHMARK(BM_JsonCWrite)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

} // namespace

// json-c's CPU time over ours (the CPU time, as the timing core may be shared).
int main(int argc, char** argv) {
    std::printf("document text: %zu bytes\n", Text().size());
    if (!WorldText().empty()) std::printf("world file: %zu bytes\n", WorldText().size());
    std::vector<CBenchRatio> ratios = {
        {"stringify, document: json-c's write of the document it holds / json_stringify",
         "BM_JsonCWrite/process_time", "BM_JsonStringify/process_time"}};
    const std::string texts[] = {"document", "world file"};
    for (int text = 0; text < 2; ++text) {
        const std::string arg = "/" + std::to_string(text) + "/process_time";
        ratios.push_back({"parse, " + texts[text] + ": json-c's parse / json_parse",
                          "BM_JsonCParse" + arg, "BM_JsonParse" + arg});
        ratios.push_back({"parse, " + texts[text] + ": json-c's parse / the tokenizer's road",
                          "BM_JsonCParse" + arg, "BM_JsonParseTokenizer" + arg});
    }
    return BenchRatios_Main(argc, argv, std::move(ratios));
}
