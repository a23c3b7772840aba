// A video's sound through the audio layer: decoded blocks become owned buffers queued on one
// source; played buffers are unqueued and deleted as new ones arrive.
#include "runner/video/video_audio.h"

#include "runner/audio/effects/audio_bus_manager.h"
#include "runner/audio/mixer/vval.h"
#include "runner/audio/mixer/vval_hooks.h"

#include <cstring>
#include <vector>

// Returns null when there is no audio context or the rate is not positive, so a caller must be
// ready for a video without sound. The caller owns the result.
CVideoAudio* CVideoAudio::Create(int32_t sampleRate, int32_t channels) {
    if (!vvalcGetCurrentContext() || sampleRate <= 0) return nullptr;
    auto* audio = new CVideoAudio();
    vvalGenSources(1, &audio->m_source);
    audio->m_rate = sampleRate;
    audio->m_channels = channels;
    audio->m_format = channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    // Relative to the listener and at the origin, the source stays centred wherever the listener
    // moves.
    vvalSourcei(audio->m_source, AL_SOURCE_RELATIVE, 1);
    vvalSource3f(audio->m_source, AL_POSITION, 0, 0, 0);
    AudioBusManager* buses = Audio_BusManager();
    vvalSetSourceBus(audio->m_source, buses ? buses->MainBus() : nullptr);
    return audio;
}

CVideoAudio::~CVideoAudio() {
    // Flush has to come first: it gives back the buffers still queued while the source exists.
    Flush();
    vvalDeleteSources(1, &m_source);
}

void CVideoAudio::FreePlayed() {
    int32_t played = 0;
    // Only buffers the source has finished can be unqueued; with three queued and one played, one
    // is deleted here.
    vvalGetSourcei(m_source, AL_BUFFERS_PROCESSED, &played);
    if (played <= 0) return;
    std::vector<uint32_t> buffers(size_t(played), 0);
    vvalSourceUnqueueBuffers(m_source, played, buffers.data());
    vvalDeleteBuffers(played, buffers.data());
}

void CVideoAudio::Queue(const void* samples, int32_t frames) {
    FreePlayed();
    if (frames <= 0) return;
    // Two bytes per sample: 480 stereo frames make 1920 bytes.
    const int32_t bytes = frames * m_channels * 2;
    void* copy = VVAL_Alloc(size_t(bytes));
    std::memcpy(copy, samples, size_t(bytes));
    uint32_t buffer = 0;
    vvalGenBuffers(1, &buffer);
    vvalBufferData(buffer, m_format, copy, bytes, m_rate);
    vvalBufferOwnData(buffer);
    vvalSourceQueueBuffers(m_source, 1, &buffer);
    m_framesQueued += frames;
    int32_t state = 0;
    vvalGetSourcei(m_source, AL_SOURCE_STATE, &state);
    // A source whose queue ran dry has stopped by itself, so a new block must start it again, but
    // not during a pause.
    if (!m_paused && state != AL_PLAYING) vvalSourcePlay(m_source);
}

void CVideoAudio::Play() {
    m_paused = false;
    vvalSourcePlay(m_source);
}

void CVideoAudio::Pause() {
    m_paused = true;
    vvalSourcePause(m_source);
}

void CVideoAudio::Flush() {
    // Stopping marks the queued buffers as processed, which lets FreePlayed take them all.
    vvalSourceStop(m_source);
    FreePlayed();
}

void CVideoAudio::SetVolume(float volume) {
    m_volume = volume;
    vvalSourcef(m_source, AL_GAIN, volume);
}
