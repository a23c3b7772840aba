// Layer-effect definitions from their JSON texts, and the registry that keeps them by name.
#include "runner/layer/fx/effect_info.h"

#include <json-c/json.h>

#include <algorithm>
#include <map>

#include "runner/core/errors/error.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/system/console.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/variables/variable_access.h"
#include "runner/core/variables/variable_names.h"

namespace {

// A missing key and a value that is not a string both give an empty text, so a number under "name"
// reads as no name.
std::string TextOf(json_object* object, const char* key) {
    json_object* value = nullptr;
    if (!json_object_object_get_ex(object, key, &value) ||
        !json_object_is_type(value, json_type_string))
        return {};
    // The returned string is a copy, so it outlives the JSON tree that owns the characters.
    return json_object_get_string(value);
}

// The result is borrowed from the parent object: it must not be released, and it dies with the
// root. A JSON null is a null pointer in json-c, so it reads like a missing key.
json_object* Member(json_object* object, const char* key) {
    json_object* value = nullptr;
    return json_object_object_get_ex(object, key, &value) ? value : nullptr;
}

// The match is exact and case-sensitive. A parameter of any other type is still kept, but
// ReadValues reads no values for it.
int32_t TypeOf(const std::string& type) {
    if (type == "float") return EFFECT_PARAMETER_FLOAT;
    if (type == "int") return EFFECT_PARAMETER_INT;
    if (type == "bool") return EFFECT_PARAMETER_BOOL;
    if (type == "sampler") return EFFECT_PARAMETER_SAMPLER;
    return EFFECT_PARAMETER_NONE;
}

// A block of `count` cleared values of the type.
void Allocate(EffectValues& values, int32_t type, int32_t count) {
    // Set even for a count of 0, so it tells that the text gave values, not that a vector has
    // elements.
    values.present = true;
    if (type == EFFECT_PARAMETER_FLOAT) values.floats.assign(size_t(count), 0.0f);
    if (type == EFFECT_PARAMETER_INT || type == EFFECT_PARAMETER_BOOL)
        values.ints.assign(size_t(count), 0);
    if (type == EFFECT_PARAMETER_SAMPLER) values.samplers.assign(size_t(count), std::string());
}

// Allocate must have run for the same type with a count above `at`, since nothing grows here. A
// null element stores 0 or an empty string.
void Store(EffectValues& values, int32_t type, size_t at, json_object* json) {
    if (type == EFFECT_PARAMETER_FLOAT) values.floats[at] = float(json_object_get_double(json));
    // Read as a double and then cut, so 2.9 becomes 2.
    if (type == EFFECT_PARAMETER_INT) values.ints[at] = int32_t(json_object_get_double(json));
    if (type == EFFECT_PARAMETER_BOOL) values.ints[at] = json_object_get_boolean(json) ? 1 : 0;
    if (type == EFFECT_PARAMETER_SAMPLER)
        values.samplers[at] = json_object_is_type(json, json_type_string)
                                  ? json_object_get_string(json)
                                  : std::string();
}

// An array member is read up to the value count; a single value only for a one-element,
// non-array parameter, from the first key that holds one.
void ReadValues(EffectValues& values, const EffectParameter& p, json_object* object,
                const char* key, const char* otherKey) {
    if (p.type == EFFECT_PARAMETER_NONE) return;
    json_object* array = Member(object, key);
    if (!json_object_is_type(array, json_type_array) && otherKey) array = Member(object, otherKey);
    if (json_object_is_type(array, json_type_array)) {
        // With 4 elements and an array size of 2 the block has 8 values; a list of 5 leaves the
        // last three cleared, and a list of 10 loses its last two.
        const int32_t count = p.ValueCount();
        Allocate(values, p.type, count);
        const size_t n = std::min(size_t(count), json_object_array_length(array));
        for (size_t i = 0; i < n; ++i)
            Store(values, p.type, i, json_object_array_get_idx(array, i));
        return;
    }
    if (p.elements != 1 || p.arraySize != 0) return;
    // The keys are tried in the opposite order to the arrays above: a single value is taken from
    // "default" before "defaults".
    json_object* single = Member(object, otherKey ? otherKey : key);
    if (!single && otherKey) single = Member(object, key);
    if (!single) return;
    Allocate(values, p.type, 1);
    Store(values, p.type, 0, single);
}

// Splits the text at each bar: in "repeat|filter" the first token ends at 6, the second runs from
// 7 to 13, and `at` becomes 14, which ends the loop. Unknown tokens are ignored, and spaces are
// not trimmed.
void ReadOptions(EffectParameter& p, const std::string& options) {
    size_t at = 0;
    while (at <= options.size()) {
        size_t end = options.find('|', at);
        if (end == std::string::npos) end = options.size();
        const std::string token = options.substr(at, end - at);
        if (token == "repeat") p.repeat = true;
        if (token == "filter") p.filter = true;
        at = end + 1;
    }
}

EffectParameter ReadParameter(json_object* object) {
    EffectParameter p;
    p.name = TextOf(object, "name");
    p.displayName = TextOf(object, "displayname");
    // json-c reads a null object as 0, so a missing member means no modulation; the two sizes
    // below rely on the same.
    p.period = float(json_object_get_double(Member(object, "convertValueToTimeModulated")));
    p.type = TypeOf(TextOf(object, "type"));
    p.elements = int32_t(json_object_get_double(Member(object, "elements")));
    p.arraySize = int32_t(json_object_get_double(Member(object, "arraysize")));
    // Type, elements and array size must be set by now, because ReadValues chooses and sizes the
    // block by them.
    ReadValues(p.defaults, p, object, "defaults", "default");
    if (p.type == EFFECT_PARAMETER_FLOAT || p.type == EFFECT_PARAMETER_INT) {
        ReadValues(p.minimum, p, object, "min", nullptr);
        ReadValues(p.maximum, p, object, "max", nullptr);
    }
    if (p.type == EFFECT_PARAMETER_SAMPLER) ReadOptions(p, TextOf(object, "options"));
    return p;
}

// Shared, so that FX objects keep the definition they were made with.
std::map<std::string, std::shared_ptr<EffectInfo>>& Registry() {
    // Built on the first call, so registering works even while other files' globals are still
    // being initialised.
    static std::map<std::string, std::shared_ptr<EffectInfo>> registry;
    return registry;
}

bool StartsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

} // namespace

// Parameters are appended to those already present, so the definition should be a fresh one. Valid
// JSON that is not an object changes nothing and reports nothing.
void EffectInfo::Parse(const char* text) {
    json_object* root = json_tokener_parse(text ? text : "");
    if (!root) {
        Error_Report("JSON parse error");
        return;
    }
    if (json_object_is_type(root, json_type_object)) {
        name = TextOf(root, "name");
        displayName = TextOf(root, "displayname");
        const std::string type = TextOf(root, "type");
        kind = type == "filter"   ? EFFECT_KIND_FILTER
               : type == "effect" ? EFFECT_KIND_EFFECT
                                  : EFFECT_KIND_NONE;
        // A filter named "tint" gets "tint_shader"; an unrecognised type gets the suffix too.
        shaderOrConstructor = kind == EFFECT_KIND_EFFECT ? name : name + "_shader";
        json_object* list = Member(root, "parameters");
        if (json_object_is_type(list, json_type_array)) {
            for (size_t i = 0; i < json_object_array_length(list); ++i) {
                json_object* element = json_object_array_get_idx(list, i);
                if (!json_object_is_type(element, json_type_object)) {
                    RunnerConsole->Output("Malformed parameter in filter/effect %s\n",
                                          name.c_str());
                    // Skipped entries leave no gap, so an index into `parameters` can be lower
                    // than the position in the JSON list.
                    continue;
                }
                parameters.push_back(ReadParameter(element));
            }
        }
    }
    // Frees the whole tree, which is possible because everything kept was copied out of it.
    json_object_put(root);
}

namespace EffectDefinitions {

// Replacing an entry drops the registry's share of the old definition, so a plain pointer from
// Find or Get stays valid only while some shared holder remains.
void Register(const std::string& name, std::unique_ptr<EffectInfo> info) {
    Registry()[name] = std::move(info);
}

const EffectInfo* Find(const std::string& name) {
    const auto found = Registry().find(name);
    return found == Registry().end() ? nullptr : found->second.get();
}

// The temporary shared pointer ends here; the registry's own share keeps the returned pointer
// alive.
const EffectInfo* Get(const std::string& name) {
    return GetShared(name).get();
}

// Whatever is found or made up gets registered, so later calls stop at the first lookup and a
// changed "_info" global is no longer noticed.
std::shared_ptr<const EffectInfo> GetShared(const std::string& name) {
    const auto found = Registry().find(name);
    if (found != Registry().end()) return found->second;
    auto info = std::make_unique<EffectInfo>();
    const std::string infoName = name + "_info";
    RValue text{};
    RValue_InitUnset(&text);
    const int32_t slot = Variable_UserMapExists() ? Variable_FindSlot(infoName.c_str()) : -1;
    if (slot >= 0 && Variable_Global_Get(slot, ARRAY_INDEX_NONE, &text, false, false) &&
        text.Kind() == VALUE_STRING) {
        const char* json = RValue_GetText(&text);
        RunnerConsole->Output("Info string found for filter/effect \"%s\":\n%s\n", name.c_str(),
                              json);
        // The name inside the JSON may differ from the one asked for; registration below uses the
        // latter.
        info->Parse(json);
    } else {
        // Without a text the definition has no parameters and all is derived from the name:
        // "_effect_rain" becomes an effect constructed by that name, "blur" a filter with
        // "blur_shader".
        info->name = info->displayName = name;
        const bool effect = StartsWith(name, "effect_") || StartsWith(name, "_effect_");
        info->kind = effect ? EFFECT_KIND_EFFECT : EFFECT_KIND_FILTER;
        info->shaderOrConstructor = effect ? name : name + "_shader";
    }
    RValue_Free(&text);
    Register(name, std::move(info));
    // `info` was moved away above, so the definition is fetched from the registry again.
    return Registry()[name];
}

} // namespace EffectDefinitions
