// The base of the audio layer's output devices: format, rate, period, channel layout and pan
// table, and the operations each device class overrides.
#pragma once

#include <cstdint>

enum VVAL_Speaker : int32_t {
    SPEAKER_FRONT_LEFT = 0,
    SPEAKER_FRONT_RIGHT = 1,
    SPEAKER_FRONT_CENTER = 2,
    SPEAKER_LOW_FREQUENCY = 3,
    SPEAKER_BACK_LEFT = 4,
    SPEAKER_BACK_RIGHT = 5,
    SPEAKER_BACK_CENTER = 6,
    SPEAKER_SIDE_LEFT = 7,
    SPEAKER_SIDE_RIGHT = 8,
};

constexpr int VVAL_PAN_ROWS = 512;

struct ALCdevice_struct {
    ALCdevice_struct();
    virtual ~ALCdevice_struct() = default;
    ALCdevice_struct(const ALCdevice_struct&) = delete;
    ALCdevice_struct& operator=(const ALCdevice_struct&) = delete;

    // Writes the channel-to-speaker map of the quad, 5.1, 6.1 and 7.1 formats.
    virtual void SetChannelOrder();
    virtual void OpenPlayback(const char*) {}
    virtual void StopPlayback() {}
    virtual void StartPlayback() {}
    virtual void StartThread() {}
    virtual void StopThread() {}

    int32_t format;
    int32_t frequency = 48000;
    uint32_t updateSize = 1600;
    uint32_t listenerMask = 1;
    int32_t outputChannels = 2;
    int32_t channelMap[9] = {};
    float panTable[VVAL_PAN_ROWS][9] = {};
    uint8_t catchUp = 0;
    // The speakers sounds are panned over, with their angles in radians, in table order.
    int32_t panCount = 0;
    int32_t panSpeakers[9] = {};
    float panAngles[9] = {};
};

struct VVAL_Context;
struct VVAL_Source;
struct VVAL_SourceGains;

// Fills the output channels, panning speakers and pan table from the device format, then the
// channel order.
void VVAL_SetupChannelLayout(ALCdevice_struct* device);
// The pan table row of a direction given by its forward and right parts.
int32_t VVAL_PanIndex(float forward, float right);
// Scales the vector to length 1; a zero vector is left alone.
void VVAL_Normalize(float* v);
// The listener's axes (normalised) and its velocity in its own space, the same for every source
// of a mix pass.
struct VVAL_ListenerFrame {
    float right[3], up[3], at[3];
    float velocity[3];
};

VVAL_ListenerFrame VVAL_ListenerFrameOf(const VVAL_Context* context);
// The gain of every output channel and the Doppler pitch factor of a source.
void VVAL_ComputeSourceGains(const VVAL_Source* source, const VVAL_Context* context,
                             const VVAL_ListenerFrame& listener, const ALCdevice_struct* device,
                             float gain, VVAL_SourceGains* out, bool pan);
