// A sync group: Ogg Vorbis tracks decoded block by block and mixed, each at its sound's gain,
// into one 16-bit stream on a source of the group's own, by a mixing thread of the group's own.
#pragma once

#include "runner/audio/streams/ogg_channel.h"

#include <cstdint>
#include <deque>
#include <memory>

enum : int32_t { SYNC_PLAY = 1, SYNC_STOP = 8, SYNC_PAUSE = 16, SYNC_RESUME = 32 };

class COggSyncGroup {
  public:
    explicit COggSyncGroup(bool loop) : m_loop(loop) {}
    ~COggSyncGroup();

    void Start(int32_t threadIndex, int32_t maxTracks);
    // The new track's number, or -1 when the group is full.
    int32_t AddTrack(SoundAsset* sound);
    // 0 stopped, 1 playing, 2 paused, the newest queued command first.
    int32_t GetState();
    void Play();
    void StopPlayback();
    void Pause();
    void Resume();
    int64_t LongestTrack();
    // Prints the pending error text; the finished flag.
    bool Service();
    void Shutdown();
    void LogError(const char* format, ...);

    void Lock();
    void Unlock();
    // Thread side: one pass. 0 waits for the next period, 1 runs again at once, 2 ends.
    int32_t Pass(bool* replayed);

    int32_t SampleRate() const { return m_sampleRate; }
    int32_t Format() const { return m_format; }
    int64_t Position() const { return m_position; }
    bool Loops() const { return m_loop; }
    uint32_t Source() const { return m_source; }
    int32_t TrackCount() const { return m_count; }
    int32_t RestartCount() const { return m_restarts; }
    SOggChannel* Track(int32_t i) { return i >= 0 && i < m_count ? &m_tracks[size_t(i)] : nullptr; }

  private:
    void PushCommand(int32_t command);
    bool OpenTracks();
    void CloseTracks();
    int32_t MixTrack(SOggChannel* track);
    void MixInto(const int16_t* samples, int32_t bytes, float g0, float g1);
    void MixBlock();
    void ResetPositions();
    void UpdatePosition();
    int16_t* MixBuffer(int32_t index) { return m_mix[index]; }

    char m_errorText[2048] = {};
    bool m_errorPending = false;
    uint8_t m_finished = 0;
    uint8_t m_stopRequest = 0;
    uint8_t m_created = 0;
    std::unique_ptr<SOggChannel[]> m_tracks;
    int32_t m_maxTracks = 0;
    int32_t m_count = 0;
    int32_t m_threadIndex = -1;
    int64_t m_position = 0;
    int32_t m_restarts = 0;
    int32_t m_sampleRate = 0;
    int32_t m_format = 0;
    void* m_lock = nullptr;
    void* m_thread = nullptr;
    bool m_loop = false;
    int32_t m_state = 0;
    std::deque<int32_t> m_commands;
    uint8_t* m_mixMemory = nullptr;
    int16_t* m_mix[2] = {};
    uint32_t m_buffers[2] = {};
    uint32_t m_source = 0;
    int32_t m_current = 0;
};
