// Listener, emitter and audio-group built-ins: each converts its arguments, calls one front-end
// operation and stores the result.
#include "runner/audio/front/sound_world_builtins.h"

#include "runner/audio/front/audio_front.h"
#include "runner/audio/front/audio_front_world.h"
#include "runner/audio/sounds/audio_group_files.h"
#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/builtins/builtin_result.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/values/script_array.h"
#include "runner/data/ds/ds_kind.h"
#include "runner/data/ds/ds_value.h"

namespace {

using Args = RValue*;

// Serves the scripts that name no listener, so the index is fixed at 0. Like the other setters
// here it leaves the result parameter unnamed and stores nothing in it.
void F_ListenerPosition(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    Audio_ListenerPosition(0, Arg_GetReal(a, 0), Arg_GetReal(a, 1), Arg_GetReal(a, 2));
}

void F_ListenerVelocity(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    Audio_ListenerVelocity(0, Arg_GetReal(a, 0), Arg_GetReal(a, 1), Arg_GetReal(a, 2));
}

void F_ListenerOrientation(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    Audio_ListenerOrientation(0, Arg_GetReal(a, 0), Arg_GetReal(a, 1), Arg_GetReal(a, 2),
                              Arg_GetReal(a, 3), Arg_GetReal(a, 4), Arg_GetReal(a, 5));
}

// The listener index is argument 0, so the reals start one place later than in F_ListenerPosition.
// Both end in the same operation: audio_listener_position(1, 2, 3) does what
// audio_listener_set_position(0, 1, 2, 3) does.
void F_ListenerSetPosition(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    Audio_ListenerPosition(Arg_GetInt32(a, 0), Arg_GetReal(a, 1), Arg_GetReal(a, 2),
                           Arg_GetReal(a, 3));
}

void F_ListenerSetVelocity(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    Audio_ListenerVelocity(Arg_GetInt32(a, 0), Arg_GetReal(a, 1), Arg_GetReal(a, 2),
                           Arg_GetReal(a, 3));
}

// One index and six reals are read, from a[0] to a[6], which is why its row gives 7 arguments
// against 6 for audio_listener_orientation.
void F_ListenerSetOrientation(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    Audio_ListenerOrientation(Arg_GetInt32(a, 0), Arg_GetReal(a, 1), Arg_GetReal(a, 2),
                              Arg_GetReal(a, 3), Arg_GetReal(a, 4), Arg_GetReal(a, 5),
                              Arg_GetReal(a, 6));
}

// Stores the value as an integer, while F_ListenerInfo and F_ListenerCount store theirs as reals;
// a change of helper would change the kind of value a script receives.
void F_ListenerGetData(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    IntResult(result, Audio_ListenerGetData(Arg_GetInt32(a, 0)));
}

void F_ListenerInfo(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    RealResult(result, Audio_ListenerInfo(Arg_GetInt32(a, 0)));
}

void F_ListenerCount(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, Args) {
    RealResult(result, Audio_ListenerCount());
}

void F_GetListenerMask(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, Args) {
    // The mask is unsigned but the result is a signed 32-bit integer, so the bits are kept and the
    // sign may change: a mask of 0xFFFFFFFF reaches the script as -1. The other mask getters
    // convert in the same way.
    IntResult(result, int32_t(Audio_GetListenerMask()));
}

void F_SetListenerMask(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    // The mask is read as an unsigned 32-bit value, so that the top bit can be used for a listener
    // like the others.
    Audio_SetListenerMask(Arg_GetUInt32(a, 0));
}

void F_SoundGetListenerMask(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    IntResult(result, int32_t(Audio_SoundGetListenerMask(Arg_GetInt32(a, 0))));
}

void F_SoundSetListenerMask(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    Audio_SoundSetListenerMask(Arg_GetInt32(a, 0), Arg_GetUInt32(a, 1));
}

void F_EmitterCreate(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, Args) {
    IntResult(result, Audio_EmitterCreate());
}

void F_EmitterFree(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    Audio_EmitterFree(Arg_GetInt32(a, 0));
}

void F_EmitterExists(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    BoolResult(result, Audio_EmitterExists(Arg_GetInt32(a, 0)));
}

// Setters of an emitter and three reals.
template <void (*Op)(int32_t, double, double, double)>
void EmitterTriple(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    // The operation is a template argument, so each instance has the plain built-in signature and
    // fits a table row without a wrapper of its own. Position and velocity share this body.
    Op(Arg_GetInt32(a, 0), Arg_GetReal(a, 1), Arg_GetReal(a, 2), Arg_GetReal(a, 3));
}

// The two-argument form of the same scheme, used for gain and pitch. Op has to match the pointer
// type exactly, so an operation that takes a float instead of a double will not compile here.
template <void (*Op)(int32_t, double)>
void EmitterReal(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    Op(Arg_GetInt32(a, 0), Arg_GetReal(a, 1));
}

// One component of the emitter's position or velocity.
template <void (*Op)(int32_t, float*), int Component>
void EmitterComponent(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    // The array starts uninitialised, so Op must write at least the element that is returned.
    float v[3];
    Op(Arg_GetInt32(a, 0), v);
    // Op works on the whole vector and one element is kept. For audio_emitter_get_vz the row picks
    // Audio_EmitterGetVelocity and 2, so the result is v[2]. Component must stay between 0 and 2.
    RealResult(result, v[Component]);
}

// The reading counterpart of EmitterReal: the setter takes a double, but Op returns a float, so a
// script can read back a gain such as 0.1 slightly rounded.
template <float (*Op)(int32_t)>
void EmitterNumber(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    RealResult(result, Op(Arg_GetInt32(a, 0)));
}

void F_EmitterSetListenerMask(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    Audio_EmitterSetListenerMask(Arg_GetInt32(a, 0), Arg_GetUInt32(a, 1));
}

void F_EmitterGetListenerMask(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    IntResult(result, int32_t(Audio_EmitterGetListenerMask(Arg_GetInt32(a, 0))));
}

void F_EmitterFalloff(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    Audio_EmitterFalloff(Arg_GetInt32(a, 0), Arg_GetReal(a, 1), Arg_GetReal(a, 2),
                         Arg_GetReal(a, 3));
}

void F_GroupLoad(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    BoolResult(result, Audio_GroupLoad(Arg_GetInt32(a, 0)));
}

// Shared by unload and the loaded query, which differ only in Op: the first acts on the group, the
// second asks about it, and both hand their bool to the script.
template <bool (*Op)(int32_t)>
void GroupBool(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    BoolResult(result, Op(Arg_GetInt32(a, 0)));
}

void F_GroupLoadProgress(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    RealResult(result, Audio_GroupLoadProgress(Arg_GetInt32(a, 0)));
}

void F_GroupName(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    RValue_SetString(result, Audio_GroupName(Arg_GetInt32(a, 0)).c_str());
}

void F_GroupStopAll(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    Audio_GroupStopAll(Arg_GetInt32(a, 0));
}

void F_GroupSetGain(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    // The gain is taken as a float and the last argument as an integer, unlike the emitter
    // setters, which pass doubles.
    Audio_GroupSetGain(Arg_GetInt32(a, 0), Arg_GetFloat(a, 1), Arg_GetInt32(a, 2));
}

void F_GroupGetGain(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    RealResult(result, Audio_GroupGetGain(Arg_GetInt32(a, 0)));
}

void F_GroupGetAssets(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    // The ids are collected before the result is turned into an array, so the argument is read
    // while the result is still untouched.
    const std::vector<int32_t> sounds = Audio_GroupGetAssets(Arg_GetInt32(a, 0));
    RValueArray* array = Array_MakeNew(result);
    // The length is set first because the loop writes into existing cells through Item. A group
    // without sounds skips the loop and yields an array of length 0.
    Array_SetLength(array, int32_t(sounds.size()));
    for (size_t i = 0; i < sounds.size(); ++i) {
        RValue* cell = array->Item(int32_t(i));
        // The cell is filled field by field as a plain integer, so scripts get bare sound indices
        // here and not the tagged references that SoundRefResult makes. The kind must agree with
        // the v32 member that holds the value.
        cell->v32 = sounds[i];
        cell->flags = 0;
        cell->kind = VALUE_INT32;
    }
}

// Each row gives the script name, the handler and the number of arguments. The handlers ignore
// argc, so the number has to be one more than the highest index they read: F_EmitterFalloff reads
// a[0] to a[3] and has 4. The order of rows here does not set the function indices;
// InitSoundFunctions finds them by name, so the spelling must match kOrder exactly.
const BuiltinFunction kListenerAndEmitterRows[] = {
    {"audio_listener_position", F_ListenerPosition, 3},
    {"audio_listener_velocity", F_ListenerVelocity, 3},
    {"audio_listener_orientation", F_ListenerOrientation, 6},
    {"audio_emitter_create", F_EmitterCreate, 0},
    {"audio_emitter_free", F_EmitterFree, 1},
    {"audio_emitter_exists", F_EmitterExists, 1},
    {"audio_emitter_get_x", EmitterComponent<Audio_EmitterGetPosition, 0>, 1},
    {"audio_emitter_get_y", EmitterComponent<Audio_EmitterGetPosition, 1>, 1},
    {"audio_emitter_get_z", EmitterComponent<Audio_EmitterGetPosition, 2>, 1},
    {"audio_emitter_position", EmitterTriple<Audio_EmitterPosition>, 4},
    {"audio_emitter_get_vx", EmitterComponent<Audio_EmitterGetVelocity, 0>, 1},
    {"audio_emitter_get_vy", EmitterComponent<Audio_EmitterGetVelocity, 1>, 1},
    {"audio_emitter_get_vz", EmitterComponent<Audio_EmitterGetVelocity, 2>, 1},
    {"audio_emitter_velocity", EmitterTriple<Audio_EmitterVelocity>, 4},
    {"audio_emitter_falloff", F_EmitterFalloff, 4},
    {"audio_emitter_get_gain", EmitterNumber<Audio_EmitterGetGain>, 1},
    {"audio_emitter_gain", EmitterReal<Audio_EmitterGain>, 2},
    {"audio_emitter_get_pitch", EmitterNumber<Audio_EmitterGetPitch>, 1},
    {"audio_emitter_pitch", EmitterReal<Audio_EmitterPitch>, 2},
    {"audio_emitter_get_listener_mask", F_EmitterGetListenerMask, 1},
    {"audio_emitter_set_listener_mask", F_EmitterSetListenerMask, 2},
    {"audio_listener_set_position", F_ListenerSetPosition, 4},
    {"audio_listener_set_velocity", F_ListenerSetVelocity, 4},
    {"audio_listener_set_orientation", F_ListenerSetOrientation, 7},
    {"audio_listener_get_data", F_ListenerGetData, 1},
    {"audio_sound_get_listener_mask", F_SoundGetListenerMask, 1},
    {"audio_sound_set_listener_mask", F_SoundSetListenerMask, 2},
    {"audio_get_listener_mask", F_GetListenerMask, 0},
    {"audio_set_listener_mask", F_SetListenerMask, 1},
    {"audio_get_listener_info", F_ListenerInfo, 1},
    {"audio_get_listener_count", F_ListenerCount, 0},
};

// Kept apart from the table above so that it can be handed over as its own span. The same rules
// for names and argument numbers hold.
const BuiltinFunction kGroupRows[] = {
    {"audio_group_load", F_GroupLoad, 1},
    {"audio_group_unload", GroupBool<Audio_GroupUnload>, 1},
    {"audio_group_is_loaded", GroupBool<Audio_GroupIsLoaded>, 1},
    {"audio_group_load_progress", F_GroupLoadProgress, 1},
    {"audio_group_name", F_GroupName, 1},
    {"audio_group_stop_all", F_GroupStopAll, 1},
    {"audio_group_set_gain", F_GroupSetGain, 3},
    {"audio_group_get_gain", F_GroupGetGain, 1},
    {"audio_group_get_assets", F_GroupGetAssets, 1},
};

} // namespace

// The span views a constant table with static lifetime, so the caller may keep it and nothing has
// to be freed.
std::span<const BuiltinFunction> SoundWorldBuiltins_ListenerAndEmitterRows() {
    return kListenerAndEmitterRows;
}

std::span<const BuiltinFunction> SoundWorldBuiltins_GroupRows() {
    return kGroupRows;
}
