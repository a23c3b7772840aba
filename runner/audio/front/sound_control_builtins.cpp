// Voice control, sound queries and global audio state: each converts its arguments, calls one
// front-end operation and stores the result.
#include "runner/audio/front/sound_control_builtins.h"

#include "runner/audio/front/audio_front.h"
#include "runner/audio/front/sound_play_builtins.h"
#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/asset_type.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/builtins/builtin_result.h"
#include "runner/core/system/console.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_copy.h"

namespace {

using Args = RValue*;

// A built-in of one handle argument and no result.
template <void (*Op)(int32_t)>
void HandleCommand(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args args) {
    // Op is fixed at compile time, so each instance is a separate function with the built-in
    // signature. The result stays as the registry set it.
    Op(Arg_GetInt32(args, 0));
}

// For operations without arguments; an operation that needs one has to be wrapped first, as
// StopAllSoft does.
template <void (*Op)()> void Command(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args) {
    Op();
}

// T must match the operation's return type exactly, because a function pointer given as a template
// argument is not converted: a float getter needs HandleNumber<float, ...>. Float and double
// answers both reach the script as a double.
template <typename T, T (*Op)(int32_t)>
void HandleNumber(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, Args args) {
    RealResult(result, double(Op(Arg_GetInt32(args, 0))));
}

// Stores a bool, unlike the hand-written playing and paused queries, which store a real.
template <bool (*Op)(int32_t)>
void HandleBool(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, Args args) {
    BoolResult(result, Op(Arg_GetInt32(args, 0)));
}

// Prints a notice and does nothing else. Text has to be a named array, since a string literal
// cannot be a template argument. It goes through "%s", so a percent sign in it would print as it
// stands.
template <const char* Text>
void Deprecated(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args) {
    RunnerConsole->Output("%s", Text);
}

// Binds the argument to false so that the operation fits the Command template, which takes a
// function without parameters.
void StopAllSoft() {
    Audio_StopAll(false);
}

void F_AudioSystem(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, Args) {
    IntResult(result, Audio_GetSystem());
}

void F_FalloffSetModel(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args args) {
    Audio_SetFalloffModel(Arg_GetInt32(args, 0));
}

void F_IsPlaying(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, Args args) {
    // The answer is stored as a real 1 or 0, not as a bool, so the result's kind differs from that
    // of audio_system_is_available.
    RealResult(result, Audio_IsPlaying(Arg_GetInt32(args, 0)) ? 1 : 0);
}

void F_IsPaused(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, Args args) {
    RealResult(result, Audio_IsPaused(Arg_GetInt32(args, 0)) ? 1 : 0);
}

void F_Exists(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, Args args) {
    // Accepts a handle checked against the sound asset tag, with Audio_SoundExists as the test.
    // The same question is then asked of the returned handle, and that second answer is what the
    // script gets.
    const int32_t handle = Arg_GetHandleValidated(args, 0, REF_TAG_ASSET | ASSET_SOUND,
                                                  Audio_SoundExists, true, true);
    RealResult(result, Audio_SoundExists(handle) ? 1 : 0);
}

// Gives the same answer as audio_exists for a plain number, but converts the argument without
// checking its reference type.
void F_IsPlayable(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, Args args) {
    RealResult(result, Audio_SoundExists(Arg_GetInt32(args, 0)) ? 1 : 0);
}

void F_SystemIsAvailable(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, Args) {
    BoolResult(result, Audio_IsAvailable());
}

void F_SystemIsInitialised(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, Args) {
    // A constant: the audio system is not asked, so this is true even when
    // audio_system_is_available gives false.
    BoolResult(result, true);
}

// The one-argument form works on listener 0, so audio_master_gain(0.5) does the same as
// audio_set_master_gain(0, 0.5).
void F_MasterGain(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args args) {
    Audio_SetMasterGain(0, float(Arg_GetReal(args, 0)));
}

void F_SetMasterGain(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args args) {
    Audio_SetMasterGain(Arg_GetInt32(args, 0), float(Arg_GetReal(args, 1)));
}

void F_GetMasterGain(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, Args args) {
    RealResult(result, Audio_GetMasterGain(Arg_GetInt32(args, 0)));
}

void F_GetType(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, Args args) {
    RealResult(result, Audio_GetType(Arg_GetInt32(args, 0)));
}

// Takes the handle, the gain as a float and a whole number as the third argument, so any fraction
// in that last one is lost.
void F_SoundGain(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args args) {
    Audio_SoundGain(Arg_GetInt32(args, 0), Arg_GetFloat(args, 1), Arg_GetInt32(args, 2));
}

void F_SoundPitch(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args args) {
    Audio_SoundPitch(Arg_GetInt32(args, 0), Arg_GetFloat(args, 1));
}

void F_SetTrackPosition(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args args) {
    // The position is narrowed to float here, while the loop points go through HandleSeconds as
    // doubles.
    Audio_SetTrackPosition(Arg_GetInt32(args, 0), Arg_GetFloat(args, 1));
}

void F_SoundLoop(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args args) {
    Audio_SoundLoop(Arg_GetInt32(args, 0), Arg_GetBool(args, 1));
}

// Serves loop start and loop end, passing the seconds on at full double precision.
template <void (*Op)(int32_t, double)>
void HandleSeconds(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args args) {
    Op(Arg_GetInt32(args, 0), Arg_GetReal(args, 1));
}

void F_GetName(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, Args args) {
    RValue_SetString(result, Audio_GetSoundName(Arg_GetInt32(args, 0)).c_str());
}

void F_GetAsset(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, Args args) {
    const int32_t sound = Audio_SoundGetAsset(Arg_GetInt32(args, 0));
    // An unknown handle gives -1, which is not turned into a reference; the script then sees the
    // registry's preset result.
    if (sound != -1) SoundRefResult(result, sound);
}

void F_GetGroup(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, Args args) {
    // The group is a plain integer, not a sound reference as in audio_sound_get_asset.
    IntResult(result, Audio_SoundGetGroup(Arg_GetInt32(args, 0)));
}

void F_LinToDb(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, Args args) {
    RealResult(result, Audio_LinToDb(Arg_GetReal(args, 0)));
}

void F_DbToLin(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, Args args) {
    RealResult(result, Audio_DbToLin(Arg_GetReal(args, 0)));
}

// Written out instead of using Deprecated because a caller expects an answer: it prints the notice
// and then reports that nothing is playing.
void F_MusicIsPlaying(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, Args) {
    RunnerConsole->Output("audio_music_is_playing :: deprecated function\n");
    BoolResult(result, false);
}

// These arrays sit at namespace scope because Deprecated takes their addresses as template
// arguments, which local arrays could not supply. Each text ends its own line.
constexpr char kPlayMusic[] = "audio_play_music :: deprecated function\n";
constexpr char kStopMusic[] = "audio_stop_music :: deprecated function\n";
constexpr char kPauseMusic[] = "audio_pause_music :: deprecated function\n";
constexpr char kResumeMusic[] = "audio_resume_music :: deprecated function\n";
constexpr char kMusicGain[] = "audio_music_gain :: deprecated function\n";

// Maps script names to functions and argument counts. Except where the count is -1, the functions
// here read their arguments without testing how many came, so lowering a count would let them read
// past the end. The retired music names keep their rows, so scripts that still call them get a
// console notice. HandleSeconds rows need 2, for the handle and the time.
const BuiltinFunction kPlaybackRows[] = {
    {"audio_system", F_AudioSystem, 0},
    {"audio_play_sound", F_AudioPlaySound, -1},
    {"audio_play_sound_on", F_AudioPlaySoundOn, -1},
    {"audio_play_sound_at", F_AudioPlaySoundAt, -1},
    {"audio_play_sound_ext", F_AudioPlaySoundExt, 1},
    {"audio_falloff_set_model", F_FalloffSetModel, 1},
    {"audio_stop_sound", HandleCommand<Audio_StopSound>, 1},
    {"audio_pause_sound", HandleCommand<Audio_PauseSound>, 1},
    {"audio_resume_sound", HandleCommand<Audio_ResumeSound>, 1},
    {"audio_pause_all", Command<Audio_PauseAll>, 0},
    {"audio_resume_all", Command<Audio_ResumeAll>, 0},
    {"audio_is_playing", F_IsPlaying, 1},
    {"audio_is_paused", F_IsPaused, 1},
    {"audio_exists", F_Exists, 1},
    {"audio_system_is_available", F_SystemIsAvailable, 0},
    {"audio_system_is_initialised", F_SystemIsInitialised, 0},
    {"audio_sound_is_playable", F_IsPlayable, 1},
    {"audio_master_gain", F_MasterGain, 1},
    {"audio_get_type", F_GetType, 1},
    {"audio_play_music", Deprecated<kPlayMusic>, 2},
    {"audio_stop_music", Deprecated<kStopMusic>, 0},
    {"audio_pause_music", Deprecated<kPauseMusic>, 0},
    {"audio_resume_music", Deprecated<kResumeMusic>, 0},
    {"audio_music_is_playing", F_MusicIsPlaying, 0},
    {"audio_music_gain", Deprecated<kMusicGain>, 2},
    {"audio_sound_gain", F_SoundGain, 3},
    {"audio_sound_pitch", F_SoundPitch, 2},
    {"audio_stop_all", Command<StopAllSoft>, 0},
    {"audio_sound_length", HandleNumber<float, Audio_SoundLength>, 1},
    {"audio_set_master_gain", F_SetMasterGain, 2},
    {"audio_get_master_gain", F_GetMasterGain, 1},
    {"audio_sound_get_gain", HandleNumber<float, Audio_SoundGetGain>, 1},
    {"audio_sound_get_pitch", HandleNumber<float, Audio_SoundGetPitch>, 1},
    {"audio_get_name", F_GetName, 1},
    {"audio_sound_get_asset", F_GetAsset, 1},
    {"audio_sound_set_track_position", F_SetTrackPosition, 2},
    {"audio_sound_get_track_position", HandleNumber<float, Audio_SoundGetTrackPosition>, 1},
    {"audio_sound_loop", F_SoundLoop, 2},
    {"audio_sound_get_loop", HandleBool<Audio_SoundGetLoop>, 1},
    {"audio_sound_loop_start", HandleSeconds<Audio_SoundLoopStart>, 2},
    {"audio_sound_get_loop_start", HandleNumber<double, Audio_SoundGetLoopStart>, 1},
    {"audio_sound_loop_end", HandleSeconds<Audio_SoundLoopEnd>, 2},
    {"audio_sound_get_loop_end", HandleNumber<double, Audio_SoundGetLoopEnd>, 1},
    {"audio_sound_get_audio_group", F_GetGroup, 1},
    {"lin_to_db", F_LinToDb, 1},
    {"db_to_lin", F_DbToLin, 1},
};

} // namespace

// Returns a view of the static table, not a copy; its length follows the array, so a new row needs
// no change here.
std::span<const BuiltinFunction> SoundControlBuiltins_Rows() {
    return kPlaybackRows;
}
