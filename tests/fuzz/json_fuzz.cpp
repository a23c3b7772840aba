// Fuzzes the JSON built-ins on arbitrary text. The first byte picks the options (pretty text,
// special texts kept, the ds_map forms too); the rest is the text. Text that json_parse takes
// is written with json_stringify and read again until it settles: the second and third
// writings must hold the same JSON (members compared by name, as a struct keeps no order).
// json_decode and json_encode must settle the same way.
#include <json-c/json_object.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "runner/core/variables/variable_names.h"
#include "runner/data/ds/ds_functions.h"
#include "runner/data/json/json_convert.h"
#include "runner/run/startup/init_lfc_functions.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

bool Setup() {
    Fuzz_Start();
    InitFileFunctions();
    InitDSFunctions();
    return true;
}

// Whether two texts hold the same JSON document.
bool SameJson(const std::string& a, const std::string& b) {
    int32_t error = 0;
    JsonObjectPtr first(Json_Tokenize(a.c_str(), &error));
    JsonObjectPtr second(Json_Tokenize(b.c_str(), &error));
    return json_object_equal(first.get(), second.get()) != 0;
}

// The value of the text through json_parse, written again by json_stringify; false when the
// text does not parse.
bool ParseAndWrite(const std::string& text, const FuzzValue& pretty, const FuzzValue& keep,
                   std::string* written) {
    const FuzzValue source(text), undefined;
    FuzzValue parsed, out;
    if (!Fuzz_Call("json_parse", &parsed, {&source, &undefined, &keep})) return false;
    if (!Fuzz_Call("json_stringify", &out, {&parsed, &pretty})) std::abort();
    *written = out.Text();
    return true;
}

void ScriptValues(const std::string& text, bool prettyFlag, bool keepFlag) {
    const FuzzValue pretty(prettyFlag ? 1.0 : 0.0), keep(keepFlag ? 1.0 : 0.0);
    std::string first, second, third;
    if (!ParseAndWrite(text, pretty, keep, &first)) return;
    if (!ParseAndWrite(first, pretty, keep, &second)) std::abort();
    if (!ParseAndWrite(second, pretty, keep, &third)) std::abort();
    if (!SameJson(second, third)) std::abort();
}

// json_decode of the text, written again by json_encode.
std::string DecodeAndEncode(const std::string& text) {
    const FuzzValue source(text);
    FuzzValue map, out;
    if (!Fuzz_Call("json_decode", &map, {&source})) std::abort();
    if (!Fuzz_Call("json_encode", &out, {&map})) std::abort();
    return out.Text();
}

void DsMaps(const std::string& text) {
    const std::string first = DecodeAndEncode(text);
    const std::string second = DecodeAndEncode(first);
    const std::string third = DecodeAndEncode(second);
    if (!SameJson(second, third)) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = Setup();
    (void)ready;
    if (size < 1) return 0;
    const uint8_t options = data[0];
    // Script texts end at their first zero byte.
    const std::string text = std::string(reinterpret_cast<const char*>(data + 1), size - 1).c_str();
    ScriptValues(text, options & 1, options & 2);
    if (options & 4) DsMaps(text);
    DS_FreeAll();
    Fuzz_Collect();
    // Struct members name variables; each input starts with no names.
    Variable_ResetNameTables(0, 0);
    return 0;
}
