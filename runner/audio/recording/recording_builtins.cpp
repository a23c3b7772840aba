// audio_start_recording, audio_stop_recording, audio_get_recorder_count and
// audio_get_recorder_info: thin wrappers of the recording front end, refused in a live wallpaper.
#include "runner/audio/recording/recording_builtins.h"

#include "runner/audio/recording/recording_front.h"
#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/builtins/builtin_result.h"
#include "runner/code/settings/runner_settings.h"
#include "runner/core/errors/error.h"
#include "runner/data/ds/ds_kind.h"
#include "runner/data/ds/ds_value.h"

namespace {

// Raises the live-wallpaper error; true when the built-in must stop.
bool RefusedInWallpaper(const char* name) {
    if (!g_RunnerSettings.wallpaper) return false;
    Error_Report("Error :: %s invalid in a Live Wallpaper\n", name);
    return true;
}

void F_AudioStartRecording(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // The result is set to -1 before the wallpaper check, so a refused call still leaves a defined
    // value behind.
    RealResult(result, -1);
    if (RefusedInWallpaper("audio_start_recording")) return;
    // The value is what the front end answers: the capture channel, or -1 when nothing was
    // started. That channel, not the device index, is what audio_stop_recording expects.
    RealResult(result, Audio_StartRecording(Arg_GetInt32(args, 0)));
}

void F_AudioStopRecording(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    RealResult(result, -1);
    if (RefusedInWallpaper("audio_stop_recording")) return;
    RealResult(result, Audio_StopRecording(Arg_GetInt32(args, 0)));
}

void F_AudioGetRecorderCount(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    // Unlike the other three, the count raises no error in a wallpaper; it simply answers 0, so a
    // script looping over the recorders does nothing there.
    RealResult(result, g_RunnerSettings.wallpaper ? 0 : Audio_RecorderCount());
}

void F_AudioGetRecorderInfo(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    RealResult(result, -1);
    if (RefusedInWallpaper("audio_get_recorder_info")) return;
    DsResult_Handle(result, DS_TAG_MAP, Audio_RecorderInfo(Arg_GetInt32(args, 0)));
}

// The number in each row agrees with what its function reads: three of them use argument 0, and
// the count uses none. Change both together.
const BuiltinFunction kRecordingFunctions[] = {
    {"audio_start_recording", F_AudioStartRecording, 1},
    {"audio_stop_recording", F_AudioStopRecording, 1},
    {"audio_get_recorder_count", F_AudioGetRecorderCount, 0},
    {"audio_get_recorder_info", F_AudioGetRecorderInfo, 1},
};

} // namespace

// The span views a constant array that lives as long as the program, so callers may keep it.
std::span<const BuiltinFunction> RecordingBuiltins_Rows() {
    return kRecordingFunctions;
}
