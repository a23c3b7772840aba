// Layer effects of a writer-built game started through the game's start-up: the FX objects
// the effects manager gives the layers, the effect built-ins through the registry, the step and
// the time modulation of parameters.
#include <deque>
#include <memory>
#include <vector>

#include "runner/code/builtins/builtin_call.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/compiled/code_entry.h"
#include "runner/code/compiled/method_call.h"
#include "runner/core/gc/gc.h"
#include "runner/core/gc/gc_generation.h"
#include "runner/core/gc/gc_thread.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/objects/script_object.h"
#include "runner/core/system/code_link.h"
#include "runner/core/threads/clock.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/variables/global_object.h"
#include "runner/draw/gpu/shader_table.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/gfx/textures/texture_table.h"
#include "runner/layer/fx/effect_info.h"
#include "runner/layer/fx/fx_filter_host.h"
#include "runner/layer/fx/fx_manager.h"
#include "runner/layer/fx/fx_objects.h"
#include "runner/layer/layers/layer.h"
#include "runner/lib/system/init_functions.h"
#include "runner/run/rooms/game_flow.h"
#include "runner/run/rooms/room.h"
#include "runner/run/rooms/room_table.h"
#include "tests/core/manual_clock.h"
#include "tests/layer/fx_game.h"
#include "tests/layer/layer_fixture.h"
#include "tests/support/game_load.h"
#include "tests/support/script_error.h"

namespace {

// The game's compiled code: the constructor of the script effect "_effect_rain", whose struct
// gets "step" and "cleanup" methods that count their calls.
int32_t g_rainSteps = 0;
int32_t g_rainCleanups = 0;

RValue* RainStep(VVObjectBase*, VVObjectBase*, RValue* result, int32_t, RValue**) {
    ++g_rainSteps;
    return result;
}

RValue* RainCleanup(VVObjectBase*, VVObjectBase*, RValue* result, int32_t, RValue**) {
    ++g_rainCleanups;
    return result;
}

RValue* lfc_Script__effect_rain(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t,
                                RValue**) {
    const struct {
        const char* name;
        ScriptFunction entry;
    } methods[] = {{"step", RainStep}, {"cleanup", RainCleanup}};
    for (const auto& m : methods) {
        RValue method{};
        RValue_MakeMethod(&method, m.entry, nullptr);
        self->AddRValue(m.name, &method, 7);
        RValue_Free(&method);
    }
    return result;
}

CodeEntry g_rainEntries[] = {{kFxRainCodeName, {.script = lfc_Script__effect_rain}, nullptr}};

int32_t FillRain(CodeLinkRecord* record) {
    record->codeEntries = g_rainEntries;
    record->codeEntryCount = 1;
    return 0;
}

class FxTest : public LayerGameTest {
  protected:
    void SetUp() override {
        LayerGameTest::SetUp();
        InitResourceFunctions();
        InitMiscFunctions();
    }
    void TearDown() override {
        RValue_Free(&fx);
        RValue_Free(&out);
        EffectsManager::Shutdown();
        keep.clear();
        Sprite_FreeAll();
        Shader_FreeAll();
        // Page textures may hold data inside the game image: they go before it.
        GR_Texture_FreeAll();
        LayerGameTest::TearDown();
    }

    // Loads the effect game and starts it as the runner does, in room 0.
    void Start(bool scriptEffect = false) {
        if (scriptEffect)
            ASSERT_TRUE(TestGame_Load(FxGame_Build(false, true), FillRain));
        else
            Load(FxGame_Build(false));
        Run_InitGame();
    }

    // Calls a built-in with values made by the test; the result goes to `out`; the error text.
    std::string Run(const char* name, std::vector<const RValue*> args) {
        int32_t index = -1;
        if (!Function_Find(name, &index)) return std::string("no built-in ") + name;
        std::vector<RValue*> pointers;
        for (const RValue* a : args)
            pointers.push_back(const_cast<RValue*>(a));
        RValue_Free(&out);
        RValue_InitUnset(&out);
        return ScriptError_Of([&] {
            Builtin_Call(nullptr, nullptr, &out, int32_t(pointers.size()), index, pointers.data());
        });
    }

    // fx := fx_create(name).
    void Create(const char* name) {
        RValue text{};
        RValue_InitString(&text, name);
        EXPECT_EQ(Run("fx_create", {&text}), "");
        RValue_Free(&text);
        RValue_Free(&fx);
        RValue_CopyInto(&fx, &out);
    }

    // Numbers and texts owned by the test until teardown.
    const RValue* Real(double v) {
        keep.emplace_back();
        keep.back().v.val = v;
        keep.back().v.kind = VALUE_REAL;
        return &keep.back().v;
    }

    const RValue* Str(const char* text) {
        keep.emplace_back();
        RValue_InitString(&keep.back().v, text);
        return &keep.back().v;
    }

    static std::vector<double> Numbers(const RValue* value) {
        std::vector<double> numbers;
        if (value->Kind() != VALUE_ARRAY) return {-999};
        for (int32_t i = 0; i < value->pRefArray->Length(); ++i) {
            const RValue* item = value->pRefArray->Item(i);
            numbers.push_back(item->Kind() == VALUE_INT32 ? item->v32 : item->val);
        }
        return numbers;
    }

    static double NumberOf(const RValue* value) {
        if (!value) return -999;
        if (value->Kind() == VALUE_INT32) return value->v32;
        if (value->Kind() == VALUE_REAL) return value->val;
        return -888;
    }

    static CLayer* LayerNamed(const char* name) { return Layer_FindByName(Run_CurrentRoom, name); }

    static VVObjectBase* HostOf(const char* layer) {
        return FX_GetHostStruct(&LayerNamed(layer)->effect);
    }

    static double HostNumber(VVObjectBase* host, const char* name) {
        bool found = false;
        return NumberOf(FX_GetStructMember(host, name, &found));
    }

    struct Owned {
        RValue v{};
        ~Owned() { RValue_Free(&v); }
    };

    RValue fx{};
    RValue out{};
    std::deque<Owned> keep;
};

// The room templates' layers get their effects at game start, the live room copies them, and a
// layer named "filter_" gets the filter of its name when its shader exists.
TEST_F(FxTest, GameStartGivesLayersTheirEffects) {
    Start();
    EXPECT_NE(TakeConsole().find("Done g_EffectsManager.Init()\n"), std::string::npos);
    const std::vector<int32_t>& listed = Run_CurrentRoom->effectLayerIds;
    EXPECT_EQ(std::vector<int32_t>(listed.begin(), listed.end()), (std::vector<int32_t>{4, 2}));

    VVObjectBase* glow = HostOf("Glow");
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow->kind, OBJECT_KIND_FILTER_HOST);
    bool found = false;
    EXPECT_EQ(Numbers(FX_GetStructMember(glow, "g_Tint", &found)),
              (std::vector<double>{1, 0.5, 0.25, 1}));
    // The layer's property replaces the default.
    EXPECT_EQ(HostNumber(glow, "g_Amount"), 0.75);
    const RValue* count = FX_GetStructMember(glow, "g_Count", &found);
    EXPECT_EQ(count->Kind(), uint32_t(VALUE_INT32));
    EXPECT_EQ(count->v32, 3);
    EXPECT_EQ(Numbers(FX_GetStructMember(glow, "g_Flags", &found)), (std::vector<double>{1, 0}));
    // A sampler holds the index of the sprite it names.
    EXPECT_EQ(HostNumber(glow, "g_Noise"), 0);
    EXPECT_EQ(HostNumber(glow, kSingleLayerMember), 1);

    const EffectInstance* wave = FX_Get(&LayerNamed("filter_wave")->effect);
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(wave->info->name, "_filter_wave");
    EXPECT_TRUE(wave->info->parameters.empty());
    EXPECT_EQ(HostNumber(wave->host, kSingleLayerMember), 0);
    // Made nearest layer first, each with the next number.
    EXPECT_EQ(FX_Get(&LayerNamed("Glow")->effect)->number, wave->number + 1);
    // No "_filter_none_shader": the layer stays without effect.
    EXPECT_EQ(LayerNamed("filter_none")->effect.Kind(), uint32_t(VALUE_UNDEFINED));

    // Game end releases the templates' effects; a restart makes them again.
    CLayer* glowTemplate = Layer_FindByName(Room_Data(0), "Glow");
    EXPECT_NE(FX_Get(&glowTemplate->effect), nullptr);
    EffectsManager::Shutdown();
    EXPECT_EQ(glowTemplate->effect.Kind(), uint32_t(VALUE_UNDEFINED));
    EXPECT_TRUE(Room_Data(0)->effectLayerIds.empty());
    EffectsManager::Init();
    EXPECT_NE(FX_Get(&glowTemplate->effect), nullptr);
}

TEST_F(FxTest, ParametersAreReadAndWrittenByName) {
    Start();
    Create("_filter_tint");
    ASSERT_TRUE(FX_IsFXObject(&fx));

    EXPECT_EQ(Run("fx_get_name", {&fx}), "");
    EXPECT_STREQ(RValue_GetText(&out), "_filter_tint");
    EXPECT_EQ(Run("fx_get_parameter_names", {&fx}), "");
    ASSERT_EQ(out.Kind(), uint32_t(VALUE_ARRAY));
    std::vector<std::string> names;
    for (int32_t i = 0; i < out.pRefArray->Length(); ++i)
        names.push_back(RValue_GetText(out.pRefArray->Item(i)));
    EXPECT_EQ(names,
              (std::vector<std::string>{"g_Tint", "g_Amount", "g_Count", "g_Flags", "g_Noise"}));

    // A name that is no parameter reads -1 although the host has a member of that name.
    const struct {
        const char* name;
        double value;
    } reads[] = {{"g_Count", 3}, {"g_Amount", 0.5}, {kSingleLayerMember, -1}, {"G_COUNT", -1}};
    for (const auto& row : reads) {
        EXPECT_EQ(Run("fx_get_parameter", {&fx, Str(row.name)}), "");
        EXPECT_EQ(NumberOf(&out), row.value) << row.name;
    }

    // One value is stored as it is, more as an array; other names change nothing.
    const RValue *seven = Real(7), *one = Real(1), *two = Real(2);
    EXPECT_EQ(Run("fx_set_parameter", {&fx, Str("g_Count"), seven}), "");
    EXPECT_EQ(NumberOf(&out), -1);
    EXPECT_EQ(Run("fx_set_parameter", {&fx, Str("g_Tint"), one, two}), "");
    EXPECT_EQ(Run("fx_set_parameter", {&fx, Str("g_Other"), one}), "");
    VVObjectBase* host = FX_GetHostStruct(&fx);
    EXPECT_EQ(HostNumber(host, "g_Count"), 7);
    bool found = false;
    EXPECT_EQ(Numbers(FX_GetStructMember(host, "g_Tint", &found)), (std::vector<double>{1, 2}));
    EXPECT_FALSE(host->HasVariable("g_Other"));

    EXPECT_EQ(Run("fx_get_parameters", {&fx}), "");
    ASSERT_EQ(out.Kind(), uint32_t(VALUE_OBJECT));
    EXPECT_STREQ(out.pObj->className, "EffectParameterObject");
    EXPECT_STREQ(out.pObj->prototype->className, "[[EffectParameterObject]]");
    EXPECT_EQ(out.pObj->prototype->kind, OBJECT_KIND_PROTOTYPE);
    EXPECT_EQ(HostNumber(out.pObj, "g_Count"), 7);
    EXPECT_FALSE(out.pObj->HasVariable(kSingleLayerMember));

    // fx_set_parameters takes the parameters a struct holds and ignores its other members.
    RValue values{};
    JS_CreateObject(&values);
    values.pObj->AddReal("g_Count", 9, 7);
    values.pObj->AddReal("g_Else", 1, 7);
    EXPECT_EQ(Run("fx_set_parameters", {&fx, &values}), "");
    RValue_Free(&values);
    EXPECT_EQ(HostNumber(host, "g_Count"), 9);
    EXPECT_FALSE(host->HasVariable("g_Else"));

    EXPECT_EQ(Run("fx_get_single_layer", {&fx}), "");
    EXPECT_EQ(NumberOf(&out), 0);
    const RValue* yes = Real(1);
    EXPECT_EQ(Run("fx_set_single_layer", {&fx, yes}), "");
    EXPECT_EQ(Run("fx_get_single_layer", {&fx}), "");
    EXPECT_EQ(NumberOf(&out), 1);
}

// An FX object keeps the definition it was made with when the name is registered again.
TEST_F(FxTest, AnFXObjectOutlivesItsDefinitionsReplacement) {
    Start();
    Create("_filter_tint");
    auto replacement = std::make_unique<EffectInfo>();
    replacement->Parse(R"({"name": "_filter_tint", "type": "filter"})");
    EffectDefinitions::Register("_filter_tint", std::move(replacement));
    EXPECT_EQ(Run("fx_get_parameter_names", {&fx}), "");
    ASSERT_EQ(out.Kind(), uint32_t(VALUE_ARRAY));
    EXPECT_EQ(out.pRefArray->Length(), 5);
    EffectDefinitions::Register("_filter_tint", std::make_unique<EffectInfo>());
    EXPECT_EQ(Run("fx_get_parameter", {&fx, Str("g_Count")}), "");
    EXPECT_EQ(NumberOf(&out), 3);
}

// A layer holds its FX object, and the FX object its host, through a collection.
TEST_F(FxTest, ALayersEffectSurvivesACollection) {
    Start();
    // A game loads with the collector on, which roots the global object holding the object
    // container; the fixture loads with it off.
    GC_SetEnabled(true);
    g_GCGenerations[4].Remember(g_GlobalObject);
    Create("_filter_tint");
    EXPECT_EQ(Run("layer_set_fx", {Str("filter_none"), &fx}), "");
    RValue_Free(&fx);
    RValue_Free(&out);
    GC_CollectAll();
    GC_CollectAll();
    EXPECT_EQ(Run("layer_get_fx", {Str("filter_none")}), "");
    RValue_CopyInto(&fx, &out);
    EXPECT_EQ(Run("fx_get_parameter", {&fx, Str("g_Count")}), "");
    EXPECT_EQ(NumberOf(&out), 3);
    EXPECT_EQ(FX_GetHostStruct(&fx)->kind, OBJECT_KIND_FILTER_HOST);
}

// Names without a shader or constructor script make no FX object and raise nothing.
TEST_F(FxTest, AnEffectThatCannotBeMadeGivesMinusOne) {
    Start();
    for (const char* name : {"_filter_missing", "effect_rain", "_filter_wave_shader"}) {
        Create(name);
        EXPECT_EQ(NumberOf(&fx), -1) << name;
    }
}

// A layer named "effect_" gets the script effect of its name: the struct its constructor
// script makes, stepped through its own "step", disposed through its "cleanup".
TEST_F(FxTest, AScriptEffectIsTheStructItsConstructorMakes) {
    g_rainSteps = g_rainCleanups = 0;
    Start(true);
    VVObjectBase* rain = HostOf("effect_rain");
    ASSERT_NE(rain, nullptr);
    EXPECT_EQ(rain->kind, OBJECT_KIND_STRUCT);
    EXPECT_EQ(HostNumber(rain, kSingleLayerMember), 0);
    EXPECT_EQ(Run("layer_enable_fx", {Str("effect_rain"), Real(1)}), "");
    EffectsManager::StepLayerEffects(nullptr);
    EXPECT_EQ(g_rainSteps, 1);
    FX_CallStructMethod(rain, "@@Dispose@@", 0, nullptr);
    EXPECT_EQ(g_rainCleanups, 1);

    Create("_effect_rain");
    ASSERT_TRUE(FX_IsFXObject(&fx));
    EXPECT_NE(FX_GetHostStruct(&fx), rain);
    EXPECT_EQ(Run("fx_get_name", {&fx}), "");
    EXPECT_STREQ(RValue_GetText(&out), "_effect_rain");
}

// A global "<name>_info" text defines an effect that has no definition yet.
TEST_F(FxTest, AGlobalInfoTextSuppliesTheDefinition) {
    Start();
    // Definitions stay registered for the process: each run names an effect not seen before.
    static int runs = 0;
    const std::string name = "_filter_fresh_" + std::to_string(++runs);
    const char* text = R"({"name": "_filter_wave", "type": "filter", "parameters": [)"
                       R"({"name": "g_Level", "type": "int", "elements": 1, "default": 4}]})";
    EXPECT_EQ(Run("variable_global_set", {Str((name + "_info").c_str()), Str(text)}), "");
    console.text.clear();
    Create(name.c_str());
    ASSERT_TRUE(FX_IsFXObject(&fx));
    EXPECT_EQ(TakeConsole(),
              "Info string found for filter/effect \"" + name + "\":\n" + text + "\n");
    EXPECT_EQ(HostNumber(FX_GetHostStruct(&fx), "g_Level"), 4);
}

TEST_F(FxTest, ArgumentErrorsUseTheirTexts) {
    Start();
    Create("_filter_tint");
    RValue plain{};
    JS_CreateObject(&plain);
    const RValue* one = Real(1);
    const RValue* layer = Str("no such layer");
    const struct {
        const char* name;
        std::vector<const RValue*> args;
        const char* text;
    } rows[] = {
        {"fx_create", {}, "fx_create() - wrong number of arguments"},
        {"fx_get_name", {one}, "fx_get_name() - parameter should be an FX object"},
        {"fx_get_parameter_names",
         {&fx, &fx},
         "fx_get_parameter_names() - wrong number of arguments"},
        {"fx_get_parameter",
         {&plain, one},
         "fx_get_parameter() - first parameter should be an FX object"},
        {"fx_get_parameters", {one}, "fx_get_parameters() - parameter should be an FX object"},
        {"fx_get_single_layer", {}, "fx_get_single_layer() - wrong number of arguments"},
        {"fx_set_parameter", {&fx, one}, "fx_set_parameter() - wrong number of arguments"},
        {"fx_set_parameter",
         {one, one, one},
         "fx_set_parameter() - first parameter should be an FX object"},
        {"fx_set_parameters",
         {&fx, one},
         "fx_set_parameters() - second parameter should be a parameter struct"},
        {"fx_set_single_layer",
         {&plain, one},
         "fx_set_single_layer() - first parameter should be an FX object"},
        // The FX test comes before the layer is looked up.
        {"layer_set_fx",
         {layer, &plain},
         "layer_set_fx() - second parameter should be an FX object"},
        {"layer_get_fx", {}, "layer_get_fx() - wrong number of arguments"},
        {"layer_clear_fx", {layer, layer}, "layer_get_fx() - wrong number of arguments"},
        {"layer_enable_fx", {layer}, "layer_enable_fx() - wrong number of arguments"},
        {"layer_fx_is_enabled", {}, "layer_fx_is_enabled() - wrong number of arguments"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Run(row.name, row.args), row.text) << row.name;
    RValue_Free(&plain);
}

TEST_F(FxTest, LayersTakeAndLoseEffectsByNameOrId) {
    Start();
    Create("_filter_tint");
    const RValue* none = Str("filter_none");
    EXPECT_EQ(Run("layer_get_fx", {none}), "");
    EXPECT_EQ(NumberOf(&out), -1);

    EXPECT_EQ(Run("layer_set_fx", {Str("FILTER_NONE"), &fx}), "");
    EXPECT_EQ(NumberOf(&out), -1);
    const RValue* id = Real(5);
    EXPECT_EQ(Run("layer_get_fx", {id}), "");
    ASSERT_TRUE(FX_IsFXObject(&out));
    EXPECT_EQ(out.pObj, fx.pObj);
    EXPECT_EQ(Run_CurrentRoom->effectLayerIds.back(), 5);

    EXPECT_EQ(Run("layer_clear_fx", {none}), "");
    EXPECT_EQ(Run("layer_get_fx", {none}), "");
    EXPECT_EQ(NumberOf(&out), -1);
    EXPECT_EQ(LayerNamed("filter_none")->effect.Kind(), uint32_t(VALUE_UNDEFINED));
    for (int32_t listed : Run_CurrentRoom->effectLayerIds)
        EXPECT_NE(listed, 5);

    // A missing layer reads as enabled; switching off lasts through the effects step.
    EXPECT_EQ(Run("layer_fx_is_enabled", {Str("missing")}), "");
    EXPECT_EQ(NumberOf(&out), 1);
    const RValue* off = Real(0);
    const RValue* glow = Str("glow");
    EXPECT_EQ(Run("layer_enable_fx", {glow, off}), "");
    EffectsManager::StepLayerEffects(nullptr);
    EXPECT_EQ(Run("layer_fx_is_enabled", {glow}), "");
    EXPECT_EQ(NumberOf(&out), 0);
}

// The step starts a filter's clock and then measures from it; an FX object on two layers is
// stepped once per frame; the clock stops for a layer whose effect is off.
TEST_F(FxTest, EachFXObjectIsSteppedOncePerFrame) {
    ManualClock clock(1000, 5);
    Clock_Set(&clock);
    Start();
    Create("_filter_tint");
    EXPECT_EQ(Run("layer_set_fx", {Str("filter_none"), &fx}), "");
    EXPECT_EQ(Run("layer_set_fx", {Str("filter_wave"), &fx}), "");
    // Both layers come from the file with their effects off.
    for (const char* name : {"filter_none", "filter_wave"})
        EXPECT_EQ(Run("layer_enable_fx", {Str(name), Real(1)}), "");
    auto* host = static_cast<FilterHost*>(FX_GetHostStruct(&fx));
    EXPECT_EQ(host->startTime, -1);
    const int32_t frame = EffectsManager::FrameCounter();
    EffectsManager::StepLayerEffects(nullptr);
    EXPECT_EQ(EffectsManager::FrameCounter(), frame + 1);
    EXPECT_GE(host->startTime, 1000);
    EXPECT_EQ(host->elapsed, 0);
    clock.SleepUntil(host->startTime + 2000000);
    EffectsManager::StepLayerEffects(nullptr);
    EXPECT_GE(host->elapsed, 2000000);
    EXPECT_LT(host->elapsed, 2000100);

    const RValue* off = Real(0);
    for (const char* name : {"filter_none", "filter_wave"})
        EXPECT_EQ(Run("layer_enable_fx", {Str(name), off}), "");
    const int64_t before = host->elapsed;
    clock.SleepUntil(host->startTime + 9000000);
    EffectsManager::StepLayerEffects(nullptr);
    EXPECT_EQ(host->elapsed, before);
    Clock_Set(nullptr);
}

TEST(FxTimeModulation, AValueBecomesASawtoothOfItsPeriod) {
    const struct {
        double value, period, t, expected;
    } rows[] = {
        {0.5, 2, 5, 0.25}, {-0.5, 2, 5, -0.25}, {0.5, 2, 4, 0}, {0.5, 2, 3, 0.75},
        {0.5, 0, 5, 0.5},  {0.5, -1, 5, 0.5},   {0, 2, 5, 0},   {2, 2, 0.75, 0.75},
    };
    for (const auto& row : rows)
        EXPECT_NEAR(FX_TimeModulate(row.value, row.period, row.t), row.expected, 1e-12)
            << row.value << " " << row.period << " " << row.t;
}

} // namespace
