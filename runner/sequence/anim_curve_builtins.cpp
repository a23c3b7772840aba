// The animation-curve built-ins: curves made, destroyed and looked up, channels found by index
// or name, and channels evaluated. Curve handles are slots of the curve table.
#include "runner/sequence/anim_curve_builtins.h"

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/builtins/builtin_result.h"
#include "runner/core/errors/error.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/lib/assets/asset_names.h"
#include "runner/sequence/anim_curve.h"
#include "runner/sequence/anim_curve_manager.h"
#include "runner/sequence/struct_lists.h"

namespace {

// Implements the script calls on animation curves. Handlers that take arguments store a fallback
// result, check the argument count, resolve the curve or channel and only then write the real
// answer. A curve given as a struct is matched by its kind and bypasses the table, while a handle
// is looked up in the table's slots. New curves are registered in the table; new channels and
// points go straight to the script and belong to no list until one is written.
constexpr uint32_t kCurveTag = REF_TAG_ASSET | ASSET_ANIMCURVE;

// The object of a struct value of the kind, else null.
VVObjectBase* StructOfKind(const RValue& value, int32_t kind) {
    // The kind test is what makes the callers' static_cast valid, and it can only run once the
    // value is known to be a non-null object.
    if (value.Kind() != VALUE_OBJECT || !value.pObj || value.pObj->kind != kind) return nullptr;
    return value.pObj;
}

// A curve struct, else a handle checked against the table's slots; null for an empty slot and
// after a reported error.
CAnimCurve* CurveOf(RValue* args, int32_t position) {
    // A struct is accepted even after its curve has left the table, whereas a handle reaches only
    // what its slot holds now.
    if (VVObjectBase* curve = StructOfKind(args[position], OBJECT_KIND_ANIMCURVE))
        return static_cast<CAnimCurve*>(curve);
    // The limit is the number of slots, not of curves, so a handle within it can still name an
    // empty slot and give null.
    const int32_t limit = AnimCurveManager_Capacity();
    return AnimCurveManager_Get(
        Arg_GetHandle(args, position, kCurveTag, limit, nullptr, false, false));
}

// The index of the first channel named exactly so; -1 when none.
int32_t ChannelIndex(const CAnimCurve* curve, const char* name) {
    // With duplicate names the lowest index wins, and a channel without a name is passed over.
    for (size_t i = 0; i < curve->channels.size(); ++i)
        if (curve->channels[i]->name && *curve->channels[i]->name == name) return int32_t(i);
    return -1;
}

void animcurve_create(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    StructResult_Object(result, AnimCurveManager_Add());
}

void animcurve_destroy(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    // Stored first so that every early return leaves a defined result; it also stays in place when
    // the curve is removed.
    RealResult(result, -1);
    if (argc != 1) {
        Error_Report("animcurve_destroy() - requires a curve ID or object");
        return;
    }
    CAnimCurve* curve = CurveOf(args, 0);
    if (!curve) {
        Error_Report("animcurve_destroy() - specified curve not valid");
        return;
    }
    // The flag is set by the chunk reader, and the test must come before the removal because the
    // table itself does not look at it.
    if (curve->fromDataFile) {
        Error_Report("animcurve_destroy() - can't delete a curve created in the IDE");
        return;
    }
    // This empties the slot and takes the curve out of the object container but does not delete
    // the object. A curve that is in no slot any more passes through without effect.
    AnimCurveManager_Remove(curve);
}

void animcurve_exists(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    RealResult(result, -1);
    if (argc != 1) {
        Error_Report("animcurve_exists() - requires an animcurve ID or struct");
        return;
    }
    bool exists;
    if (args[0].Kind() == VALUE_OBJECT) {
        const VVObjectBase* curve = StructOfKind(args[0], OBJECT_KIND_ANIMCURVE);
        // The null test has to come first: Contains compares pointers, so null would match an
        // empty slot and count as existing. A curve struct already removed from the table gives
        // false.
        exists = curve && AnimCurveManager_Contains(static_cast<const CAnimCurve*>(curve));
    } else {
        // No slot limit is passed here because the table lookup checks the bounds and treats an
        // index outside them as missing.
        exists = AnimCurve_Exists(Arg_GetRefIndex(args, 0, kCurveTag, true));
    }
    RealResult(result, exists ? 1 : 0);
}

void animcurve_get(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    RealResult(result, -1);
    if (argc != 1) {
        Error_Report("animcurve_get() - requires a curve ID");
        return;
    }
    CAnimCurve* curve = CurveOf(args, 0);
    if (!curve) {
        Error_Report("animcurve_get() - specified curve not valid");
        return;
    }
    // A curve struct is accepted as well as a handle, and it comes back as the same object.
    StructResult_Object(result, curve);
}

void animcurve_get_channel(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                           RValue* args) {
    RealResult(result, -1);
    if (argc != 2) {
        Error_Report("animcurve_get_channel() - wrong number of arguments");
        return;
    }
    CAnimCurve* curve;
    // The two forms are split here instead of going through CurveOf, so that an object of the
    // wrong kind gets its own message and is never read as a number.
    if (args[0].Kind() == VALUE_OBJECT) {
        curve = static_cast<CAnimCurve*>(StructOfKind(args[0], OBJECT_KIND_ANIMCURVE));
        if (!curve) {
            Error_Report("animcurve_get_channel() - invalid object specified as curve object "
                         "(either null or wrong type)");
            return;
        }
    } else {
        // An index outside the slots or an empty slot ends the call with -1 and no message.
        curve = AnimCurveManager_Get(Arg_GetInt32(args, 0));
        if (!curve) return;
    }
    // An argument that yields text is taken as a name, even one written in digits. An unknown name
    // leaves -1 without a message, unlike an index out of range.
    if (const char* name = RValue_GetText(&args[1])) {
        const int32_t index = ChannelIndex(curve, name);
        if (index >= 0) StructResult_Object(result, curve->channels[size_t(index)]);
        return;
    }
    const int32_t index = Arg_GetInt32(args, 1);
    // With three channels, 0 to 2 are valid, and both -1 and 3 are refused.
    if (index < 0 || size_t(index) >= curve->channels.size()) {
        Error_Report("animcurve_get_channel() - specified channel index out of range");
        return;
    }
    StructResult_Object(result, curve->channels[size_t(index)]);
}

void animcurve_get_channel_index(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                                 RValue* args) {
    RealResult(result, -1);
    if (argc != 2) {
        Error_Report("animcurve_get_channel_index() - wrong number of arguments");
        return;
    }
    const CAnimCurve* curve = CurveOf(args, 0);
    if (!curve) {
        Error_Report("animcurve_get() - specified curve not valid");
        return;
    }
    const char* name = RValue_GetText(&args[1]);
    if (!name) {
        Error_Report("animcurve_get_channel() - second parameter must be channel name");
        return;
    }
    // A name that is not found gives -1, the same value as a failed call.
    RealResult(result, ChannelIndex(curve, name));
}

void animcurve_channel_evaluate(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                                RValue* args) {
    RealResult(result, 0);
    if (argc != 2) {
        Error_Report("animcurvechannel_evaluate() - wrong number of arguments");
        return;
    }
    // Only a struct will do here, since channels have no table of their own and therefore no
    // handles.
    VVObjectBase* channel = StructOfKind(args[0], OBJECT_KIND_ANIMCURVE_CHANNEL);
    if (!channel) {
        Error_Report(
            "animcurvechannel_evaluate() - first parameter is not valid animation curve channel");
        return;
    }
    const float x = Arg_GetFloat(args, 1);
    // The evaluation first rebuilds the samples if they are out of date. For a linear channel with
    // points (0, 10) and (1, 20), x = 0.25 gives 0.25 * 10 + 10 = 12.5.
    RealResult(result, AnimCurve_Evaluate(static_cast<CAnimCurveChannel*>(channel), x));
}

// The channel starts linear, with the default iterations and no points, so it evaluates to 0 until
// points are written to it.
void animcurve_channel_new(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    StructResult_Object(result, new CAnimCurveChannel());
}

// The point starts at (0, 0) with zero handles and affects an evaluation only once it is in a
// channel's point list.
void animcurve_point_new(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    StructResult_Object(result, new CCurvePoint());
}

// Each handler checks its argument count before it reads an argument.
const BuiltinFunction kRows[] = {
    {"animcurve_create", animcurve_create, 0},
    {"animcurve_destroy", animcurve_destroy, 1},
    {"animcurve_exists", animcurve_exists, 1},
    {"animcurve_get", animcurve_get, 1},
    {"animcurve_get_channel", animcurve_get_channel, 2},
    {"animcurve_get_channel_index", animcurve_get_channel_index, 2},
    {"animcurve_channel_evaluate", animcurve_channel_evaluate, 2},
    {"animcurve_channel_new", animcurve_channel_new, 0},
    {"animcurve_point_new", animcurve_point_new, 0},
};

} // namespace

void AnimCurveBuiltins_AddRows() {
    Function_AddRows(kRows);
}
