// Layer-effect definitions read from the FEDS chunk of a writer-built game through the loader,
// and the definitions made on demand.
#include "runner/layer/fx/effect_info.h"
#include "tests/layer/layer_fixture.h"
#include "tests/layer/layer_game.h"
#include "tests/support/game_load.h"
#include "tests/support/script_error.h"

namespace {

// Checks how the JSON of effect definitions becomes EffectInfo records, including malformed,
// unknown and missing ones. A test passes name and JSON pairs to LayerGame_BuildEffects, loads the
// bytes and then asks EffectDefinitions by name: Find only looks, while Get makes a definition
// when there is none. The definitions outlive the test that loaded them, so a test that expects a
// name to be absent needs one not used before.
const char* kGlow = R"({
  "name": "_filter_glow_fx", "displayname": "Glow", "type": "filter",
  "parameters": [
    {"name": "g_Strength", "type": "float", "elements": 1, "default": 0.5, "min": 0, "max": 2,
     "convertValueToTimeModulated": 2},
    {"name": "g_Offsets", "type": "int", "elements": 2, "arraysize": 3,
     "defaults": [1, 2, 3], "min": [0, 0, 0, 0, 0, 0, 9]},
    "not a parameter",
    {"name": "g_On", "type": "bool", "elements": 1, "defaults": true},
    {"name": "g_Texture", "type": "sampler", "elements": 1, "default": "spr_noise",
     "options": "repeat|filter"},
    {"name": "g_Plain", "type": "sampler", "elements": 1, "options": "clamp"},
    {"name": "g_Odd", "type": "half", "elements": 1, "default": 3}
  ]
})";

class LayerEffectTest : public LayerGameTest {};

TEST_F(LayerEffectTest, TheChunksDefinitionsAreRegisteredWithTheirParameters) {
    // One definition for each outcome of "type": a filter, an effect, and "shape", which is
    // neither.
    Load(LayerGame_BuildEffects({{"_filter_glow_fx", kGlow},
                                 {"_effect_rain_fx", R"({"name": "_effect_rain_fx",
                                   "type": "effect"})"},
                                 {"_odd_fx", R"({"name": "_odd_fx", "type": "shape"})"}}));
    EXPECT_NE(TakeConsole().find("Malformed parameter in filter/effect _filter_glow_fx\n"),
              std::string::npos);

    const EffectInfo* glow = EffectDefinitions::Find("_filter_glow_fx");
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow->kind, EFFECT_KIND_FILTER);
    EXPECT_EQ(glow->displayName, "Glow");
    EXPECT_EQ(glow->shaderOrConstructor, "_filter_glow_fx_shader");
    // The JSON has seven entries. The bare string is reported and dropped and the later ones move
    // up, so g_On is at index 2, not 3.
    ASSERT_EQ(glow->parameters.size(), 6u);

    const EffectParameter& strength = glow->parameters[0];
    EXPECT_EQ(strength.type, EFFECT_PARAMETER_FLOAT);
    // The period is the number given as "convertValueToTimeModulated".
    EXPECT_EQ(strength.period, 2.0f);
    EXPECT_EQ(strength.defaults.floats, std::vector<float>{0.5f});
    EXPECT_EQ(strength.minimum.floats, std::vector<float>{0.0f});
    EXPECT_EQ(strength.maximum.floats, std::vector<float>{2.0f});

    // Six values; a short array leaves the rest 0, a long one is cut at the count.
    const EffectParameter& offsets = glow->parameters[1];
    // The count is elements times arraysize, here 2 * 3.
    EXPECT_EQ(offsets.ValueCount(), 6);
    EXPECT_EQ(offsets.defaults.ints, (std::vector<int32_t>{1, 2, 3, 0, 0, 0}));
    // The file gives seven numbers, and the closing 9 lies beyond the sixth value.
    EXPECT_EQ(offsets.minimum.ints, (std::vector<int32_t>{0, 0, 0, 0, 0, 0}));
    // A bound that the JSON leaves out is marked as not present, so it can be told from a bound of
    // 0.
    EXPECT_FALSE(offsets.maximum.present);

    // A single value is read from "default", else from "defaults".
    EXPECT_EQ(glow->parameters[2].defaults.ints, std::vector<int32_t>{1});
    EXPECT_FALSE(glow->parameters[2].minimum.present);

    const EffectParameter& texture = glow->parameters[3];
    EXPECT_EQ(texture.defaults.samplers, std::vector<std::string>{"spr_noise"});
    // "repeat|filter" is split at the bar and sets both flags; "clamp" on the next parameter sets
    // neither.
    EXPECT_TRUE(texture.repeat);
    EXPECT_TRUE(texture.filter);
    EXPECT_FALSE(glow->parameters[4].repeat);
    EXPECT_FALSE(glow->parameters[4].filter);
    EXPECT_FALSE(glow->parameters[4].defaults.present);

    // The type "half" is unknown, yet the parameter keeps its place in the list; its default of 3
    // is not read.
    EXPECT_EQ(glow->parameters[5].type, EFFECT_PARAMETER_NONE);
    EXPECT_FALSE(glow->parameters[5].defaults.present);

    const EffectInfo* rain = EffectDefinitions::Find("_effect_rain_fx");
    ASSERT_NE(rain, nullptr);
    EXPECT_EQ(rain->kind, EFFECT_KIND_EFFECT);
    // An effect uses its own name as the constructor, without the "_shader" that a filter's name
    // gets.
    EXPECT_EQ(rain->shaderOrConstructor, "_effect_rain_fx");
    EXPECT_TRUE(rain->parameters.empty());
    ASSERT_NE(EffectDefinitions::Find("_odd_fx"), nullptr);
    // An unknown type does not keep a definition from being registered.
    EXPECT_EQ(EffectDefinitions::Find("_odd_fx")->kind, EFFECT_KIND_NONE);
}

TEST_F(LayerEffectTest, ADefinitionThatIsNotJsonStaysEmpty) {
    // The text breaks off after a comma. ScriptError_Of catches the error raised during the load
    // and returns its message, so the test can go on.
    const std::string message = ScriptError_Of([&] {
        Load(LayerGame_BuildEffects({{"_broken_fx", "{\"name\": \"_broken_fx\", "}}));
    });
    EXPECT_EQ(message, "JSON parse error");
    // The entry is registered under the name stored beside the JSON, while its own name, which
    // would come from the parsed text, stays empty.
    const EffectInfo* broken = EffectDefinitions::Find("_broken_fx");
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->kind, EFFECT_KIND_NONE);
    EXPECT_TRUE(broken->name.empty());
}

// Names without a definition get one made up: "effect_" and "_effect_" names are script
// effects, any other a filter with a shader of its name.
TEST_F(LayerEffectTest, AMissingNameGetsAMadeUpDefinition) {
    Load(LayerGame_BuildEffects({}));
    // Definitions stay registered for the process: each run asks for names not seen before.
    static int runs = 0;
    // The first run asks for names such as _filter_made_fx_1, a repeat in the same process for
    // _filter_made_fx_2.
    const std::string tag = "_" + std::to_string(++runs);
    // The last row shows that "effect_" counts only at the start of a name.
    const struct {
        const char* name;
        int32_t kind;
    } rows[] = {
        {"_filter_made_fx", EFFECT_KIND_FILTER},
        {"_effect_made_fx", EFFECT_KIND_EFFECT},
        {"effect_made_fx", EFFECT_KIND_EFFECT},
        {"xeffect_made_fx", EFFECT_KIND_FILTER},
    };
    for (const auto& row : rows) {
        const std::string name = row.name + tag;
        SCOPED_TRACE(name);
        // This has to come before Get, which registers the name.
        EXPECT_EQ(EffectDefinitions::Find(name), nullptr);
        const EffectInfo* info = EffectDefinitions::Get(name);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->kind, row.kind);
        EXPECT_EQ(info->name, name);
        EXPECT_EQ(info->shaderOrConstructor,
                  row.kind == EFFECT_KIND_FILTER ? name + "_shader" : name);
        // The made-up definition is kept, so a later Find gives the same object.
        EXPECT_EQ(EffectDefinitions::Find(name), info);
    }
}

} // namespace
