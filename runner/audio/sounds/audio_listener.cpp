// The one listener, handed to the layer every frame, and the falloff model of positioned voices.
#include "runner/audio/mixer/vval.h"
#include "runner/audio/sounds/audio_emitter.h"
#include "runner/audio/sounds/sound_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

// Holds the single listener and the chosen falloff model, and passes both to the sound layer. The
// position and orientation setters only store values, which reach the layer at the next Push; the
// gain and the falloff model are sent as soon as they are set. The VVAL functions address the
// listener by index, and 0 is the only index they accept.
std::unique_ptr<AudioListener> g_listener;
int32_t g_falloffModel = 0;

// The layer's distance model of each falloff model.
const int32_t kFalloffModels[] = {
    0,
    AL_INVERSE_DISTANCE,
    AL_INVERSE_DISTANCE_CLAMPED,
    AL_LINEAR_DISTANCE,
    AL_LINEAR_DISTANCE_CLAMPED,
    AL_EXPONENT_DISTANCE,
    AL_EXPONENT_DISTANCE_CLAMPED,
    VVAL_INVERSE_DISTANCE_FADE,
    VVAL_EXPONENT_DISTANCE_FADE,
};
// Taken from the table, so the range checks follow when a model is added.
constexpr int32_t kFalloffModelCount = int32_t(std::size(kFalloffModels));

void Report(const char* message) {
    // Called after each layer call so that an error is printed beside the step it belongs to. The
    // message is used as the format and needs one %d for the code.
    if (int32_t code = Audio_GetALError(); code != AL_NO_ERROR) std::printf(message, code);
}

} // namespace

void AudioListener::SetPosition(float x, float y, float z) {
    // The layer takes no position beyond a float's range; the last good one stays, told once.
    static bool s_told = false;
    // One bad component rejects all three, so the stored position never mixes old and new values.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) {
        if (!s_told) std::printf("Listener position not set: it is not a finite number\n");
        s_told = true;
        return;
    }
    // Arms the message again: bad, bad, good, bad prints twice.
    s_told = false;
    position[0] = x;
    position[1] = y;
    position[2] = z;
}

void AudioListener::SetOrientation(float atX, float atY, float atZ, float upX, float upY,
                                   float upZ) {
    at[0] = atX;
    at[1] = atY;
    at[2] = atZ;
    up[0] = upX;
    up[1] = upY;
    up[2] = upZ;
}

void AudioListener::Push() {
    // Without a context nothing is sent, but the stored values remain for a later Push.
    if (!vvalcGetCurrentContext()) return;
    vvalListener3f(AL_POSITION, position[0], position[1], position[2]);
    Report("Error setting listener position %d\n");
    vvalListener3f(AL_VELOCITY, velocity[0], velocity[1], velocity[2]);
    Report("Error setting listener velocity %d\n");
    // AL_ORIENTATION takes six floats in one array, the at vector before the up vector.
    const float orientation[] = {at[0], at[1], at[2], up[0], up[1], up[2]};
    vvalListenerfv(AL_ORIENTATION, orientation);
    Report("Error setting listener orientation %d\n");
}

AudioListener* Audio_Listener() {
    return g_listener.get();
}

void Audio_ListenerCreate() {
    // A second call keeps the existing listener and its values.
    if (!g_listener) g_listener = std::make_unique<AudioListener>();
}

void Audio_ListenerFree() {
    g_listener.reset();
}

int32_t VVAL_ListenerCount() {
    return 1;
}

int32_t VVAL_ListenerGetInfo(int32_t index, ListenerInfo* out) {
    if (index != 0) return 1;
    out->name = "default";
    // Index 0 gives mask 1, the same bit an AudioEmitter starts with.
    out->mask = 1u << index;
    out->index = index;
    return 0;
}

int32_t VVAL_ListenerGetData(int32_t index, float out[12]) {
    // On failure the output array is left untouched.
    if (index != 0 || !g_listener) return 1;
    std::copy(g_listener->position, g_listener->position + 3, out);
    std::copy(g_listener->velocity, g_listener->velocity + 3, out + 3);
    std::copy(g_listener->at, g_listener->at + 3, out + 6);
    std::copy(g_listener->up, g_listener->up + 3, out + 9);
    return 0;
}

float VVAL_ListenerGetGain(int32_t index) {
    return index == 0 && g_listener ? g_listener->masterGain : 0.0f;
}

void VVAL_ListenerSetGain(int32_t index, float gain) {
    if (index != 0 || !g_listener) return;
    gain = std::max(gain, 0.0f);
    g_listener->masterGain = gain;
    // Sent here because Push does not include the gain.
    vvalListenerf(AL_GAIN, gain);
}

void VVAL_SetFalloffModel(int32_t model) {
    // Stored even when unknown: 9 leaves the layer on its earlier model, and
    // Audio_FalloffModelToAL then returns -1 for it.
    g_falloffModel = model;
    if (model >= 0 && model < kFalloffModelCount)
        vvalDistanceModel(kFalloffModels[model]);
    else
        std::printf("Attempting to set audio falloff to unknown model\n");
}

int32_t Audio_FalloffModel() {
    return g_falloffModel;
}

int32_t Audio_FalloffModelToAL(int32_t model) {
    if (model >= 0 && model < kFalloffModelCount) return kFalloffModels[model];
    std::printf("Audio falloff is an unknown model\n");
    return -1;
}
