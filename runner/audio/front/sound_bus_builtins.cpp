// Bus, effect, channel-count and audio debug built-ins: each converts its arguments, calls one
// front-end operation and stores the result. A bus argument that is not a bus struct is ignored.
#include "runner/audio/front/sound_bus_builtins.h"

#include "runner/audio/effects/audio_bus_struct.h"
#include "runner/audio/effects/audio_effect_struct.h"
#include "runner/audio/front/audio_front.h"
#include "runner/audio/front/audio_front_buses.h"
#include "runner/audio/front/audio_front_world.h"
#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/array_result.h"
#include "runner/code/builtins/builtin_result.h"
#include "runner/core/errors/error.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_copy.h"

namespace {

using Args = RValue*;

// The bus struct an argument holds, or null.
AudioBusStruct* BusArg(const RValue* value) {
    // The value must be an object and its pointer non-null before the object's own kind may be
    // read. That kind then decides whether the downcast is valid, so a struct of another kind
    // gives null.
    if (value->Kind() != VALUE_OBJECT || !value->pObj) return nullptr;
    return value->pObj->kind == OBJECT_KIND_AUDIO_BUS ? static_cast<AudioBusStruct*>(value->pObj)
                                                      : nullptr;
}

// The struct, or the registry's preset result when there is none.
void StructResult(RValue* result, VVObjectBase* object) {
    if (!object) return;
    // The preset is released before the slot is reused, and the flags are cleared so that none
    // carry over to the object.
    RValue_Free(result);
    result->flags = 0;
    RValue_SetObject(result, object);
}

// Without audio, or when no struct is found for the bus, the script receives the preset result.
void F_EmitterGetBus(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    StructResult(result, Audio_EmitterGetBus(Arg_GetInt32(a, 0)));
}

void F_EmitterBus(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    // The index is converted before the bus is tested, so that conversion happens even when the
    // call is then ignored.
    const int32_t emitter = Arg_GetInt32(a, 0);
    if (AudioBusStruct* bus = BusArg(&a[1])) Audio_EmitterSetBus(emitter, bus);
}

void F_BusCreate(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, Args) {
    StructResult(result, Audio_BusCreate());
}

void F_BusGetEmitters(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    AudioBusStruct* bus = BusArg(&a[0]);
    // A value that is not a bus takes the empty list and still yields an array, so a script can
    // loop over the result without testing it.
    const std::vector<int32_t> emitters = bus ? Audio_BusGetEmitters(bus) : std::vector<int32_t>{};
    RValueArray* array = ArrayResult_Make(result, int32_t(emitters.size()));
    for (size_t i = 0; i < emitters.size(); ++i) {
        // Emitter indices are stored as reals, so index 4 becomes 4.0, each at its place in the
        // list.
        RValue v{};
        v.val = emitters[i];
        v.kind = VALUE_REAL;
        ArrayResult_Store(array, int32_t(i), &v);
    }
}

void F_BusClearEmitters(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    if (AudioBusStruct* bus = BusArg(&a[0])) Audio_BusClearEmitters(bus);
}

void F_EffectCreate(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, Args a) {
    // The row for this built-in sets no fixed count, so the check must come before the first
    // argument is read.
    if (argc < 1) {
        Error_Report("audio_effect_create requires at least 1 argument");
        return;
    }
    const int32_t type = Arg_GetInt32(a, 0);
    // The count is tested before the second argument is touched. A second argument that is not an
    // object, such as a number, is dropped and the effect is created without initial settings.
    VVObjectBase* init = argc > 1 && a[1].Kind() == VALUE_OBJECT ? a[1].pObj : nullptr;
    StructResult(result, Audio_EffectCreate(type, init));
}

// Stores no result, so the script sees the registry's preset.
void F_ChannelNum(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    Audio_SetChannelCount(Arg_GetInt32(a, 0));
}

void F_Debug(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    Audio_SetDebug(Arg_GetBool(a, 0));
}

void F_SyncGroupDebug(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    Audio_SyncGroupDebug(Arg_GetInt32(a, 0));
    // Gives a real 0 whatever the index, while audio_debug leaves the preset result.
    RealResult(result, 0);
}

// The count of -1 marks audio_effect_create as taking a varying number of arguments; it checks
// them itself. The other functions trust their row's count and read without testing.
const BuiltinFunction kRows[] = {
    {"audio_emitter_get_bus", F_EmitterGetBus, 1},
    {"audio_emitter_bus", F_EmitterBus, 2},
    {"audio_channel_num", F_ChannelNum, 1},
    {"audio_sync_group_debug", F_SyncGroupDebug, 1},
    {"audio_bus_create", F_BusCreate, 0},
    {"audio_effect_create", F_EffectCreate, -1},
    {"audio_bus_get_emitters", F_BusGetEmitters, 1},
    {"audio_bus_clear_emitters", F_BusClearEmitters, 1},
    {"audio_debug", F_Debug, 1},
};

} // namespace

// The view refers to a static table and stays valid for the whole run.
std::span<const BuiltinFunction> SoundBusBuiltins_Rows() {
    return kRows;
}
