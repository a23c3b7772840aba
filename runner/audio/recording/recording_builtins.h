// The audio recording built-ins.
#pragma once

#include "runner/code/builtins/builtin_registry.h"

#include <span>

// The rows of audio_start_recording, audio_stop_recording, audio_get_recorder_count and
// audio_get_recorder_info.
std::span<const BuiltinFunction> RecordingBuiltins_Rows();
