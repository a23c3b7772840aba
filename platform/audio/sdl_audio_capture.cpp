// Capture devices on SDL2 audio: once running the device keeps pushing every packet it captures,
// as float samples, until it is closed.
#include "platform/audio/audio_capture.h"

#include <SDL.h>

// Opens SDL capture devices and passes their packets to the caller's push function. The
// heap-allocated record is both the caller's handle and SDL's callback data, so it must outlive
// the callback. Open leaves the device paused, Run starts it, and Close ends it and frees the
// record.
struct AudioCaptureDevice {
    SDL_AudioDeviceID id = 0;
    AudioCapturePush push = nullptr;
    void* user = nullptr;
    int32_t frameBytes = 0;
};

namespace {

void Callback(void* user, Uint8* stream, int len) {
    auto* device = static_cast<AudioCaptureDevice*>(user);
    // SDL gives the length in bytes: 2048 bytes of mono float, 4 bytes per frame, are 512 frames.
    device->push(device->user, stream, len / device->frameBytes);
}

bool EnsureAudio() {
    // Starts the audio subsystem only when nothing has yet, so repeated calls don't add to SDL's
    // start count.
    return SDL_WasInit(SDL_INIT_AUDIO) != 0 || SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

} // namespace

std::vector<std::string> AudioCapture_ListDevices() {
    std::vector<std::string> names;
    if (!EnsureAudio()) return names;
    int count = SDL_GetNumAudioDevices(1);
    for (int i = 0; i < count; ++i)
        if (const char* name = SDL_GetAudioDeviceName(i, 1)) names.emplace_back(name);
    return names;
}

AudioCaptureDevice* AudioCapture_Open(const char* name, int32_t sampleRate, AudioCapturePush push,
                                      void* user, AudioCaptureFormat* format) {
    if (!EnsureAudio()) return nullptr;
    auto* device = new AudioCaptureDevice{0, push, user, 0};
    SDL_AudioSpec want{};
    want.freq = sampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = Callback;
    want.userdata = device;
    SDL_AudioSpec have{};
    // SDL converts any sample format to float; the rate and channels stay the device's own.
    device->id = SDL_OpenAudioDevice(
        name, 1, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (!device->id) {
        delete device;
        return nullptr;
    }
    format->sampleRate = have.freq;
    format->channels = have.channels;
    // Set while the device is still paused, so the callback does not divide by the initial 0.
    device->frameBytes = format->channels * 4;
    return device;
}

void AudioCapture_Run(AudioCaptureDevice* device) {
    SDL_PauseAudioDevice(device->id, 0);
}

bool AudioCapture_Close(AudioCaptureDevice* device) {
    if (!device || !device->id) return false;
    // SDL waits here for a running callback, so the record may be deleted only afterwards. The
    // caller's pointer is dead from then on.
    SDL_CloseAudioDevice(device->id);
    delete device;
    return true;
}
