// Output devices of the machine: list them, open the default one with a pull callback that
// fills float frames, start, stop and close it. Without sound hardware the open fails and the
// caller keeps time on its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the opened device plays: interleaved samples of this shape.
struct AudioOutputFormat {
    int32_t sampleRate = 0;
    int32_t channels = 0;
    int32_t bytesPerSample = 0;
    bool isFloat = false;
};

// Fills frames x channels samples of the opened format into the block; on the device's thread.
using AudioOutputPull = void (*)(void* user, void* block, int32_t frames);

// The names of the output devices the system lists.
std::vector<std::string> AudioOutput_ListDevices();
// Opens the default output device paused; false when there is none.
bool AudioOutput_Open(AudioOutputPull pull, void* user, AudioOutputFormat* format);
void AudioOutput_Start();
void AudioOutput_Stop();
// Waits for a running callback to return, then closes the device; nothing when none is open.
void AudioOutput_Close();

// Called when an output device appears or goes away, so that the default one may have changed;
// on whichever thread the system reports it. Watched from the first open on.
using AudioOutputChanged = void (*)();
void AudioOutput_SetChangeListener(AudioOutputChanged listener);
