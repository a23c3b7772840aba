// The front end of audio recording: what the recording built-ins call, and the frame step that
// hands captured bytes to the game as Audio Recording events.
#pragma once

#include <cstdint>

constexpr int32_t ASYNC_EVENT_AUDIO_RECORDING = 73;

// The number of capture devices; 0 without audio.
int32_t Audio_RecorderCount();
// A new ds_map describing the device, or -1.
int32_t Audio_RecorderInfo(int32_t device);
// The capture channel recording from the device, or -1.
int32_t Audio_StartRecording(int32_t device);
// 0, or -1.
int32_t Audio_StopRecording(int32_t channel);
// Posts an Audio Recording event with a new buffer for every channel holding captured bytes.
void Audio_PostRecordingEvents();
