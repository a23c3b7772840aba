// The effect built-ins: fx_* on FX objects and layer_*_fx on the layers of the target room.
#include "runner/layer/fx/fx_builtins.h"

#include <cstdint>

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/errors/error.h"
#include "runner/core/gc/gc_owner_stack.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/rvalue_convert.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/values/script_array.h"
#include "runner/layer/fx/effect_info.h"
#include "runner/layer/fx/fx_manager.h"
#include "runner/layer/fx/fx_objects.h"
#include "runner/layer/layers/layer.h"
#include "runner/layer/layers/layer_builtins.h"
#include "runner/layer/layers/layer_gc_proxy.h"
#include "runner/layer/layers/layer_values.h"
#include "runner/run/rooms/room.h"

namespace {

// The count test, then the FX test of argument `fxArg` (-1: none). The texts name the built-in.
bool Check(int32_t argc, int32_t wanted, const char* countText, RValue* args, int32_t fxArg,
           const char* fxText) {
    // A non-negative `wanted` is an exact count and a negative one a minimum: -3 refuses two
    // arguments and accepts three, four or more.
    if (wanted >= 0 ? argc != wanted : argc < -wanted) {
        Error_Report("%s", countText);
        return false;
    }
    // This has to follow the count test, which guarantees that args[fxArg] was passed at all.
    if (fxArg >= 0 && !FX_IsFXObject(&args[fxArg])) {
        Error_Report("%s", fxText);
        return false;
    }
    return true;
}

// Resolves args[0] in the target room, which a script can point away from the running room. The
// result may be null, so each caller tests it before touching the layer.
CLayer* TargetLayer(RValue* args) {
    return Layer_GetFromArg(Layer_GetTargetRoom(), args, 0);
}

// The result is set to -1 before any test, so a wrong count, or a name for which the manager makes
// no instance, returns -1. The other built-ins set their failure value first in the same way.
void F_fx_create(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    Result_SetReal(result, -1);
    if (!Check(argc, 1, "fx_create() - wrong number of arguments", args, -1, nullptr)) return;
    if (EffectInstance* fx = EffectsManager::CreateEffectInstance(Arg_GetString(args, 0)))
        RValue_SetObject(result, fx);
}

void F_fx_get_name(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    Result_SetReal(result, -1);
    if (!Check(argc, 1, "fx_get_name() - wrong number of arguments", args, 0,
               "fx_get_name() - parameter should be an FX object"))
        return;
    const EffectInstance* fx = FX_Get(&args[0]);
    // An instance without a definition yields an empty string; -1 is kept for a failed check.
    RValue_SetString(result, fx->info ? fx->info->name.c_str() : "");
}

void F_fx_get_parameter_names(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                              RValue* args) {
    Result_SetReal(result, -1);
    if (!Check(argc, 1, "fx_get_parameter_names() - wrong number of arguments", args, 0,
               "fx_get_parameter_names() - parameter should be an FX object"))
        return;
    FX_GetParameterNames(&args[0], result);
}

void F_fx_get_parameter(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    Result_SetReal(result, -1);
    if (!Check(argc, 2, "fx_get_parameter() - wrong number of arguments", args, 0,
               "fx_get_parameter() - first parameter should be an FX object"))
        return;
    // When the host has no cell under this name the result stays -1 and no error is reported.
    if (const RValue* cell = FX_GetParameter(&args[0], Arg_GetString(args, 1))) {
        RValue_Free(result);
        RValue_Copy(result, cell);
    }
}

void F_fx_get_parameters(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    Result_SetReal(result, -1);
    if (!Check(argc, 1, "fx_get_parameters() - wrong number of arguments", args, 0,
               "fx_get_parameters() - parameter should be an FX object"))
        return;
    FX_GetParameters(&args[0], result);
}

void F_fx_get_single_layer(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                           RValue* args) {
    // Starts from 0 rather than -1, because a failed check must read as false to a script that
    // tests the result.
    Result_SetReal(result, 0);
    if (!Check(argc, 1, "fx_get_single_layer() - wrong number of arguments", args, 0,
               "fx_get_single_layer() - parameter should be an FX object"))
        return;
    const RValue* cell = FX_GetSingleLayer(&args[0], kSingleLayerMember);
    // A missing cell counts as false, and any other value is reduced to exactly 0 or 1.
    Result_SetReal(result, cell && RValue_ToBool(cell) ? 1 : 0);
}

// Takes one value, or a run of values that is packed into an array for a vector parameter.
void F_fx_set_parameter(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    Result_SetReal(result, -1);
    if (!Check(argc, -3, "fx_set_parameter() - wrong number of arguments", args, 0,
               "fx_set_parameter() - first parameter should be an FX object"))
        return;
    const char* name = Arg_GetString(args, 1);
    // With exactly three arguments the value goes through as it is, so an array built by the
    // script is not wrapped in a second array.
    if (argc == 3) {
        FX_SetParameter(&args[0], name, &args[2]);
        return;
    }
    RValue values{};
    RValueArray* array = Array_MakeNew(&values);
    // The FX object and the name take the first two places. With argc 6 the array gets length 4:
    // args[2] lands in item 0 and args[5] in item 3.
    Array_SetLength(array, argc - 2);
    for (int32_t i = 2; i < argc; ++i)
        RValue_Copy(array->Item(i - 2), &args[i]);
    FX_SetParameter(&args[0], name, &values);
    // The array is held by this local value, so it may be released only after FX_SetParameter has
    // read it.
    RValue_Free(&values);
}

void F_fx_set_parameters(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    Result_SetReal(result, -1);
    if (!Check(argc, 2, "fx_set_parameters() - wrong number of arguments", args, 0,
               "fx_set_parameters() - first parameter should be an FX object"))
        return;
    // The order of the tests matters: pObj is meaningful only for an object value, and it must be
    // non-null before its kind is read. Objects of other kinds, such as arrays of values or FX
    // objects, are refused.
    if (args[1].Kind() != VALUE_OBJECT || !args[1].pObj ||
        args[1].pObj->kind != OBJECT_KIND_STRUCT) {
        Error_Report("fx_set_parameters() - second parameter should be a parameter struct");
        return;
    }
    FX_SetParameters(&args[0], args[1].pObj);
}

void F_fx_set_single_layer(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                           RValue* args) {
    Result_SetReal(result, -1);
    if (!Check(argc, 2, "fx_set_single_layer() - wrong number of arguments", args, 0,
               "fx_set_single_layer() - first parameter should be an FX object"))
        return;
    // SetParameterValue takes raw data with a type and a count, so the script's value is first
    // reduced to a single byte of 0 or 1.
    const uint8_t flag = RValue_ToBool(&args[1]) ? 1 : 0;
    FX_Get(&args[0])->SetParameterValue(kSingleLayerMember, EFFECT_PARAMETER_BOOL, 1, &flag);
}

void F_layer_set_fx(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    Result_SetReal(result, -1);
    if (!Check(argc, 2, "layer_set_fx() - wrong number of arguments", args, 1,
               "layer_set_fx() - second parameter should be an FX object"))
        return;
    CLayer* layer = TargetLayer(args);
    if (!layer) return;
    // Both steps are needed: the manager's step and hooks walk the room's list of effect layers,
    // not all its layers, so an effect on an unregistered layer would be stored but not run.
    Layer_SetEffect(layer, &args[1]);
    Layer_GetTargetRoom()->AddEffectLayer(layer->id);
}

void F_layer_get_fx(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    Result_SetReal(result, -1);
    if (!Check(argc, 1, "layer_get_fx() - wrong number of arguments", args, -1, nullptr)) return;
    const CLayer* layer = TargetLayer(args);
    // A layer that holds no FX object returns -1, the same as an unknown layer.
    if (!layer || !FX_IsFXObject(&layer->effect)) return;
    RValue_Free(result);
    RValue_Copy(result, &layer->effect);
}

void F_layer_clear_fx(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    Result_SetReal(result, -1);
    if (!Check(argc, 1, "layer_get_fx() - wrong number of arguments", args, -1, nullptr)) return;
    CLayer* layer = TargetLayer(args);
    if (!layer) return;
    // The layer's proxy is the owner while its effect cell changes. Push and pop must balance, so
    // no return may be placed between them.
    GCOwner_Push(layer->proxy);
    RValue_Free(&layer->effect);
    // The cell must end up undefined, not merely released: CreateLayerEffect takes an undefined
    // effect as the sign that a layer is free to receive one.
    layer->effect.v64 = 0;
    layer->effect.kind = VALUE_UNDEFINED;
    GCOwner_Pop(1);
    // Takes the layer off the list that StepLayerEffects and the hooks walk.
    Layer_GetTargetRoom()->RemoveEffectLayer(layer->id);
}

// Both flags, so that the effects step, which copies the next flag into the current one, keeps
// what the script set.
void F_layer_enable_fx(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    Result_SetReal(result, -1);
    if (!Check(argc, 2, "layer_enable_fx() - wrong number of arguments", args, -1, nullptr)) return;
    CLayer* layer = TargetLayer(args);
    if (!layer) return;
    layer->effectEnabled = layer->effectEnabledNext = RValue_ToBool(&args[1]);
}

void F_layer_fx_is_enabled(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                           RValue* args) {
    // Starts from 1, so a wrong count or an unknown layer reports enabled.
    Result_SetReal(result, 1);
    if (!Check(argc, 1, "layer_fx_is_enabled() - wrong number of arguments", args, -1, nullptr))
        return;
    if (const CLayer* layer = TargetLayer(args)) Result_SetReal(result, layer->effectEnabled);
}

// Name, handler and argument count. fx_set_parameter takes a varying number, so its row has -1 and
// its own Check demands at least three.
const BuiltinFunction kRows[] = {
    {"layer_set_fx", F_layer_set_fx, 2},
    {"layer_get_fx", F_layer_get_fx, 1},
    {"layer_clear_fx", F_layer_clear_fx, 1},
    {"layer_enable_fx", F_layer_enable_fx, 2},
    {"layer_fx_is_enabled", F_layer_fx_is_enabled, 1},
    {"fx_create", F_fx_create, 1},
    {"fx_get_name", F_fx_get_name, 1},
    {"fx_get_parameter_names", F_fx_get_parameter_names, 1},
    {"fx_get_parameter", F_fx_get_parameter, 2},
    {"fx_get_parameters", F_fx_get_parameters, 1},
    {"fx_get_single_layer", F_fx_get_single_layer, 1},
    {"fx_set_parameter", F_fx_set_parameter, -1},
    {"fx_set_parameters", F_fx_set_parameters, 2},
    {"fx_set_single_layer", F_fx_set_single_layer, 2},
};

} // namespace

// The handlers and the table are local to this file, so scripts can reach them only after this
// call.
void FxBuiltins_AddRows() {
    Function_AddRows(kRows);
}
