// The output device on SDL2 audio: float frames at the device's preferred rate and channels.
#include "platform/audio/audio_output.h"

#include <SDL.h>

#include <atomic>

namespace {

SDL_AudioDeviceID g_device = 0;
AudioOutputPull g_pull = nullptr;
void* g_user = nullptr;
int g_frameBytes = 0;
std::atomic<AudioOutputChanged> g_changed{nullptr};

void Callback(void*, Uint8* stream, int len) {
    g_pull(g_user, stream, len / g_frameBytes);
}

// SDL reports devices found later than its start and devices lost, open or not; the devices
// present at its start come before the watch and are not reported.
int WatchDevices(void*, SDL_Event* event) {
    const bool deviceEvent =
        event->type == SDL_AUDIODEVICEADDED || event->type == SDL_AUDIODEVICEREMOVED;
    if (deviceEvent && !event->adevice.iscapture)
        if (AudioOutputChanged changed = g_changed.load()) changed();
    return 0;
}

bool EnsureAudio() {
    return SDL_WasInit(SDL_INIT_AUDIO) != 0 || SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

} // namespace

std::vector<std::string> AudioOutput_ListDevices() {
    std::vector<std::string> names;
    if (!EnsureAudio()) return names;
    int count = SDL_GetNumAudioDevices(0);
    for (int i = 0; i < count; ++i)
        if (const char* name = SDL_GetAudioDeviceName(i, 0)) names.emplace_back(name);
    return names;
}

bool AudioOutput_Open(AudioOutputPull pull, void* user, AudioOutputFormat* format) {
    if (g_device || !EnsureAudio()) return false;
    // Once only, also after SDL has been restarted and has forgotten its watches.
    SDL_DelEventWatch(WatchDevices, nullptr);
    SDL_AddEventWatch(WatchDevices, nullptr);
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = Callback;
    SDL_AudioSpec have{};
    g_pull = pull;
    g_user = user;
    // SDL converts to two channels, so the block always has the shape the mixer was given.
    g_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (!g_device) return false;
    format->sampleRate = have.freq;
    format->channels = have.channels;
    format->bytesPerSample = 4;
    format->isFloat = true;
    g_frameBytes = 4 * have.channels;
    return true;
}

void AudioOutput_Start() {
    if (g_device) SDL_PauseAudioDevice(g_device, 0);
}

void AudioOutput_Stop() {
    if (g_device) SDL_PauseAudioDevice(g_device, 1);
}

void AudioOutput_Close() {
    if (!g_device) return;
    SDL_CloseAudioDevice(g_device);
    g_device = 0;
}

void AudioOutput_SetChangeListener(AudioOutputChanged listener) {
    g_changed.store(listener);
}
