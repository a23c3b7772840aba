// The play built-ins: the request filled from the arguments or a struct, then one play.
#include "runner/audio/front/sound_play_builtins.h"

#include "runner/audio/front/audio_front.h"
#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/asset_type.h"
#include "runner/code/builtins/builtin_result.h"
#include "runner/core/errors/error.h"
#include "runner/core/objects/script_property.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_convert.h"
#include "runner/core/values/rvalue_copy.h"

#include <cmath>

namespace {

// The same tag marks the references made by SoundRefResult and checks the sound arguments, so both
// sides have to change together.
constexpr uint32_t REF_TAG_SOUND = REF_TAG_ASSET | ASSET_SOUND;

// Negative values and NaN become 0.
float NonNegative(double value) {
    // The comparison is false for NaN as well as for negative numbers, so one test catches both:
    // -0.5 gives 0, while 0.5 stays 0.5.
    const float f = float(value);
    return f >= 0.0f ? f : 0.0f;
}

bool IsUndefined(const RValue& value) {
    return value.Kind() == VALUE_UNDEFINED;
}

// Gain, offset, pitch and listener mask from the argument at first, each only when given.
void ReadOptional(VoicePlayParams* p, int32_t argc, RValue* args, int32_t first) {
    // Nothing is read unless one to four optional arguments are present. With first at 3 that
    // means an argc of 4 to 7; at 8 even the gain is passed over.
    if (argc < first + 1 || argc > first + 4) return;
    // An undefined argument counts as not given and leaves the value already in p, which lets a
    // script skip the gain and still set the pitch.
    if (argc > first && !IsUndefined(args[first])) p->gain = NonNegative(Arg_GetReal(args, first));
    if (argc > first + 1 && !IsUndefined(args[first + 1]))
        p->offset = NonNegative(Arg_GetReal(args, first + 1));
    if (argc > first + 2 && !IsUndefined(args[first + 2]))
        p->pitch = NonNegative(Arg_GetReal(args, first + 2));
    if (argc > first + 3 && !IsUndefined(args[first + 3]))
        p->listenerMask = Arg_GetUInt32(args, first + 3);
}

// A member of the struct, or null when it is not set.
bool Member(VVObjectBase* object, const char* name, RValue* out) {
    JS_GetOwnProperty(object, out, name);
    // A member set to undefined is treated like a missing one, so the caller's default survives in
    // both cases.
    return out->Kind() != VALUE_UNSET && out->Kind() != VALUE_UNDEFINED;
}

// Leaves out untouched when the member is missing, so the caller fills in the default first. The
// value is not clamped at zero as in ReadOptional.
void ReadMemberFloat(VVObjectBase* object, const char* name, float* out) {
    RValue v{};
    if (Member(object, name, &v)) *out = float(RValue_AsReal(&v));
}

} // namespace

void SoundRefResult(RValue* result, int32_t handle) {
    RValue_SetRef(result, REF_TAG_SOUND, handle);
}

int32_t SoundArg_Validated(RValue* args, int32_t position) {
    return Arg_GetHandleValidated(args, position, REF_TAG_SOUND, Audio_SoundExists, false, false);
}

VoicePlayParams PlaySoundParams_FromStruct(VVObjectBase* object) {
    VoicePlayParams p = PlaySoundParams_Init();
    RValue v{};
    if (Member(object, "sound", &v)) p.soundId = RValue_AsInt(&v);
    if (Member(object, "priority", &v)) p.priority = float(RValue_AsReal(&v));
    if (Member(object, "loop", &v)) p.loop = RValue_IsTrue(&v);
    ReadMemberFloat(object, "gain", &p.gain);
    ReadMemberFloat(object, "offset", &p.offset);
    ReadMemberFloat(object, "pitch", &p.pitch);
    // An emitter takes precedence: when both members are set, the position is not read at all.
    if (Member(object, "emitter", &v)) {
        p.kind = 2;
        p.emitterIndex = RValue_AsInt(&v);
        // An existing emitter passes its own mask to the request; otherwise the default mask
        // stays.
        if (Audio_EmitterExists(p.emitterIndex))
            p.listenerMask = Audio_EmitterGetListenerMask(p.emitterIndex);
    } else if (Member(object, "position", &v)) {
        p.kind = 1;
        // When no object comes back, the request is still of kind 1 but keeps the default
        // coordinates and falloff.
        if (VVObjectBase* position = RValue_AsObject(&v)) {
            ReadMemberFloat(position, "x", &p.x);
            ReadMemberFloat(position, "y", &p.y);
            ReadMemberFloat(position, "z", &p.z);
            ReadMemberFloat(position, "falloff_ref", &p.falloffReference);
            ReadMemberFloat(position, "falloff_max", &p.falloffMaximum);
            ReadMemberFloat(position, "falloff_fac", &p.falloffFactor);
        }
    }
    // Read last, so that an explicit mask wins over the emitter's. The cast keeps the bits: -1
    // becomes 0xFFFFFFFF.
    if (Member(object, "listener_mask", &v)) p.listenerMask = uint32_t(RValue_AsInt(&v));
    return p;
}

void F_AudioPlaySound(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    // With too few arguments the error is reported, and the function returns without playing or
    // writing the result. The two functions below do the same with their own minimum.
    if (argc < 3) {
        Error_Report("audio_play_sound requires at least 3 arguments");
        return;
    }
    VoicePlayParams p = PlaySoundParams_Init();
    p.soundId = SoundArg_Validated(args, 0);
    p.priority = float(Arg_GetReal(args, 1));
    p.loop = Arg_GetBool(args, 2);
    ReadOptional(&p, argc, args, 3);
    RealResult(result, Audio_PlaySound(p));
}

void F_AudioPlaySoundAt(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    if (argc < 9) {
        Error_Report("audio_play_sound_at requires at least 9 arguments");
        return;
    }
    VoicePlayParams p = PlaySoundParams_Init();
    p.kind = 1;
    p.soundId = SoundArg_Validated(args, 0);
    p.x = float(Arg_GetReal(args, 1));
    p.y = float(Arg_GetReal(args, 2));
    p.z = float(Arg_GetReal(args, 3));
    p.falloffReference = float(Arg_GetReal(args, 4));
    p.falloffMaximum = float(Arg_GetReal(args, 5));
    p.falloffFactor = float(Arg_GetReal(args, 6));
    // The loop flag comes before the priority here, the reverse of audio_play_sound, where the
    // priority is argument 1 and the loop flag argument 2.
    p.loop = Arg_GetBool(args, 7);
    p.priority = float(Arg_GetReal(args, 8));
    ReadOptional(&p, argc, args, 9);
    RealResult(result, Audio_PlaySound(p));
}

void F_AudioPlaySoundOn(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    if (argc < 4) {
        Error_Report("audio_play_sound_on requires at least 4 arguments");
        return;
    }
    VoicePlayParams p = PlaySoundParams_Init();
    p.kind = 2;
    p.emitterIndex = Arg_GetInt32(args, 0);
    // The fifth argument is true here but false in SoundArg_Validated, so that helper cannot
    // simply replace this call.
    p.soundId = Arg_GetHandleValidated(args, 1, REF_TAG_SOUND, Audio_SoundExists, true, false);
    p.loop = Arg_GetBool(args, 2);
    p.priority = float(Arg_GetReal(args, 3));
    // Must run before ReadOptional, whose listener mask argument is meant to override the
    // emitter's mask.
    if (Audio_EmitterExists(p.emitterIndex))
        p.listenerMask = Audio_EmitterGetListenerMask(p.emitterIndex);
    ReadOptional(&p, argc, args, 4);
    RealResult(result, Audio_PlaySound(p));
}

void F_AudioPlaySoundExt(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // Checked before the conversion below, because PlaySoundParams_FromStruct looks up members on
    // the object without a null test.
    if (args[0].Kind() != VALUE_OBJECT) {
        Error_Report("Error: audio_play_sound_ext -> argument must be a struct");
        return;
    }
    RealResult(result, Audio_PlaySound(PlaySoundParams_FromStruct(RValue_AsObject(&args[0]))));
}
