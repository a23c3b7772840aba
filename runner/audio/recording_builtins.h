// The audio recording built-ins.
#pragma once

// Registers audio_start_recording, audio_stop_recording, audio_get_recorder_count and
// audio_get_recorder_info.
void RecordingBuiltins_AddRows();
