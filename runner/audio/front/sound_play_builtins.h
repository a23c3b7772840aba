// The play built-ins: audio_play_sound, audio_play_sound_at, audio_play_sound_on and
// audio_play_sound_ext.
#pragma once

#include "runner/audio/sounds/sound_manager.h"

struct RValue;
struct VVObjectBase;

// Releases what the result held and makes it a sound reference of the handle.
void SoundRefResult(RValue* result, int32_t handle);
// The sound argument checked against the live sounds and voices.
int32_t SoundArg_Validated(RValue* args, int32_t position);
// The request of a struct's members over the defaults.
VoicePlayParams PlaySoundParams_FromStruct(VVObjectBase* object);

void F_AudioPlaySound(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args);
void F_AudioPlaySoundAt(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args);
void F_AudioPlaySoundOn(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args);
void F_AudioPlaySoundExt(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args);
