// Layer-effect definitions: what an effect is (a filter the runner applies with a shader, or an
// effect written in the game's scripts) and its parameters, parsed from JSON texts and kept by
// name for the whole run.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum EffectKind : int32_t { EFFECT_KIND_NONE = 0, EFFECT_KIND_FILTER = 1, EFFECT_KIND_EFFECT = 2 };

enum EffectParameterType : int32_t {
    EFFECT_PARAMETER_NONE = 0,
    EFFECT_PARAMETER_FLOAT = 1,
    EFFECT_PARAMETER_INT = 2,
    EFFECT_PARAMETER_BOOL = 3,
    EFFECT_PARAMETER_SAMPLER = 4,
};

// A block of elements x max(array size, 1) values; only the vector of the parameter's type is
// used (bools as 0 or 1 in `ints`). Empty with `present` false when the text gave none.
struct EffectValues {
    bool present = false;
    std::vector<float> floats;
    std::vector<int32_t> ints;
    std::vector<std::string> samplers;
};

struct EffectParameter {
    std::string name;
    std::string displayName;
    float period = 0.0f; // time modulation, 0 none
    int32_t type = EFFECT_PARAMETER_NONE;
    int32_t elements = 0;
    int32_t arraySize = 0;
    EffectValues defaults;
    EffectValues minimum;
    EffectValues maximum;
    bool repeat = false;
    bool filter = false;

    int32_t ValueCount() const { return elements * (arraySize > 1 ? arraySize : 1); }
};

struct EffectInfo {
    std::string name;
    std::string displayName;
    // For a filter the name followed by "_shader", for an effect the name itself.
    std::string shaderOrConstructor;
    int32_t kind = EFFECT_KIND_NONE;
    std::vector<EffectParameter> parameters;

    // Fills the definition from its JSON text; an unreadable text reports "JSON parse error"
    // and leaves it empty.
    void Parse(const char* text);
};

namespace EffectDefinitions {

// Adds the definition under the name, replacing one of the same name.
void Register(const std::string& name, std::unique_ptr<EffectInfo> info);
// The registered definition; null when the name has none.
const EffectInfo* Find(const std::string& name);
// The definition of the name: registered, from a global "<name>_info" text, or made up (a name
// beginning "effect_" or "_effect_" is a script effect, any other a filter) and registered.
const EffectInfo* Get(const std::string& name);
// Get's definition, shared: it outlives a later registration under the same name.
std::shared_ptr<const EffectInfo> GetShared(const std::string& name);
} // namespace EffectDefinitions
