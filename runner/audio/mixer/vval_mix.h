// The mix pass: resample every audible source to the device rate, apply its speaker gains with
// a one-period ramp, mix through the buses, convert to the device format, then move the play
// positions on.
#pragma once

#include <cstdint>

struct ALCdevice_struct;
struct VVAL_Buffer;
struct VVAL_Source;
struct StoppedSourceQueue;

// Fills the output block with frames x device channels samples in the device format.
void VVAL_MixDevice(ALCdevice_struct* device, void* output, int32_t frames, bool rampAndPan);
// Moves every playing source on by the frames just mixed; ended sources go to the queue.
void VVAL_AdvanceSources(ALCdevice_struct* device, int32_t frames);
// The gain of one source channel on one output channel.
float VVAL_SpeakerGain(const ALCdevice_struct* device, int32_t sourceChannels,
                       int32_t deviceChannels, int32_t sourceChannel, int32_t outputChannel);
// Adds the scratch frames into the bus frames through the speaker gains with a linear ramp.
void VVAL_MixChannelsRamp(const ALCdevice_struct* device, int32_t sourceChannels,
                          const float* scratch, int32_t deviceChannels, float* destination,
                          float* start, const float* end, int32_t rampLength, int32_t first,
                          int32_t frames);

// One recorded mix pass, for the debug overlay.
struct VVAL_MixHistoryEntry {
    const void* output;
    int32_t frames;
    int32_t channels;
    int32_t bytesPerSample;
};

struct VVAL_MixHistory {
    VVAL_MixHistoryEntry* entries = nullptr;
    int32_t capacity = 0;
    int32_t count = 0;
    int32_t maxCount = 0;
};

VVAL_MixHistory& VVAL_GetMixHistory();

// The time the catch-up after a device switch counts from, in nanoseconds.
int64_t VVAL_CatchUpReference();

// The queue the position step reports ended sources to; the sound manager's.
void VVAL_SetStoppedSourceQueue(StoppedSourceQueue* queue);
