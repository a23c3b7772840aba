// The sync test's ring of saved frames, each with its instance-id table and a Fletcher
// checksum; and the library's log and assertion.
#pragma once

#include <cstddef>
#include <cstdint>

class SessionListener;

constexpr int32_t SYNC_RING_FRAMES = 22;

struct SavedFrame {
    uint8_t* state = nullptr;
    int32_t stateSize = 0;
    uint8_t* table = nullptr;
    int32_t tableSize = 0;
    int32_t frame = -1;
    uint32_t checksum = 0;
};

class Sync {
  public:
    explicit Sync(SessionListener* listener) : m_listener(listener) {}
    ~Sync();
    Sync(const Sync&) = delete;
    Sync& operator=(const Sync&) = delete;

    void SaveCurrentFrame();
    void IncrementFrame();
    const SavedFrame& GetLastSavedFrame() const;
    // Loads a frame of the ring; a frame no longer held is an assertion.
    void LoadFrame(int32_t frame);
    int32_t FrameCount() const { return m_frameCount; }

  private:
    void Empty(SavedFrame& saved);

    SessionListener* m_listener;
    SavedFrame m_frames[SYNC_RING_FRAMES];
    int32_t m_frameCount = 0;
    int32_t m_lastSaved = -1;
};

uint32_t Rollback_Fletcher32(const uint8_t* bytes, size_t length);
// Whether the environment variable holds a non-zero leading integer or "true".
bool Rollback_EnvFlag(const char* name);
// printf-style, when the "ggpo_log" variable is set; to "log-<pid>.log" with "ggpo_log_file".
void Rollback_Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Logs and prints the failed expression, then ends the process with a failure code.
[[noreturn]] void Rollback_Assert(const char* expression, const char* path, int32_t line);
// Closes the log file and forgets the switches (tests).
void Rollback_ResetLog();
