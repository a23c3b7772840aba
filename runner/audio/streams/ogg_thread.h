// A stream thread: every 16 ms it carries out the commands queued on its channels, keeps their
// sources fed with decoded blocks, wraps at loop points and notices the end of the data.
#pragma once

#include "runner/audio/streams/ogg_channel.h"

#include <cstdint>
#include <memory>

class COggThread {
  public:
    ~COggThread();

    // Makes n channels on pool sources first, first + stride, ... and starts the thread; false
    // when the pool is too small.
    bool Start(int32_t first, int32_t stride, int32_t count);
    void Stop();
    bool Created() const { return created != 0; }
    int32_t ChannelCount() const { return count; }
    SOggChannel* Channel(int32_t row) {
        return row >= 0 && row < count ? &channels[size_t(row)] : nullptr;
    }

    // Main thread: 0 stopped, 1 playing, 2 paused, the newest queued command first.
    int32_t GetChannelState(int32_t row);
    void Play(int32_t row, SoundAsset* sound, SoundVoice* voice);
    void PauseResume(int32_t row, bool pause);
    // The main thread played the paused source itself: the channel plays again.
    void SourceResumed(int32_t row);
    void Seek(int32_t row, float seconds);
    void SetLoopStart(int32_t row, double seconds);
    void SetLoopEnd(int32_t row, double seconds);
    void SetLooping(int32_t row, bool flag);
    void StopChannel(int32_t row);
    // Prints the pending error text.
    void Service();

    void Lock();
    void Unlock();
    // Adds a formatted text to the error text, for the main thread to print.
    void LogError(const char* format, ...);
    // One period of the thread; true when it must end.
    bool Tick();

  private:
    void HandleCommand(SOggChannel* channel, uint8_t command);

    char m_errorText[2048] = {};
    bool m_errorPending = false;
    uint8_t m_stopRequest = 0;
    uint8_t created = 0;
    std::unique_ptr<SOggChannel[]> channels;
    int32_t count = 0;
    int32_t m_firstSource = -1;
    void* m_lock = nullptr;
    void* m_thread = nullptr;
};
