// The sound of a video in the audio layer: one non-positional source on the main bus that
// plays the decoded blocks queued one after another, and its volume.
#pragma once

#include <cstdint>

class CVideoAudio {
  public:
    // Null without a current audio context.
    static CVideoAudio* Create(int32_t sampleRate, int32_t channels);
    ~CVideoAudio();
    CVideoAudio(const CVideoAudio&) = delete;
    CVideoAudio& operator=(const CVideoAudio&) = delete;

    // Queues a copy of the 16-bit frames behind what plays and frees the blocks already played.
    void Queue(const void* samples, int32_t frames);
    void Play();
    void Pause();
    // Drops everything queued (a seek).
    void Flush();
    void SetVolume(float volume);
    // The volume last set; the source reaches it over its gain ramp.
    float Volume() const { return m_volume; }
    // The frames handed over so far.
    int64_t FramesQueued() const { return m_framesQueued; }

  private:
    CVideoAudio() = default;
    void FreePlayed();

    uint32_t m_source = 0;
    int32_t m_rate = 0;
    int32_t m_channels = 0;
    int32_t m_format = 0;
    bool m_paused = false;
    float m_volume = 1.0f;
    int64_t m_framesQueued = 0;
};
