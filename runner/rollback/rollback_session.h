// The holder of the current rollback session: one back end, or none.
#pragma once

#include <cstdint>
#include <memory>

#include "runner/rollback/rollback_backend.h"

// Owns the back end of the current session and offers its operations without showing callers which
// kind is in use. An object starts empty, so one of the two Create calls has to come before the
// operations can reach anything. A further Create call destroys the earlier back end, so a pointer
// taken from GetBackend must not be kept across it.
class RollbackSession {
  public:
    int32_t CreateSinglePlayer(SessionListener* listener, bool manualStart, bool usePrefs);
    int32_t CreateSyncTest(SessionListener* listener, int32_t players, int32_t inputSize,
                           bool manualStart, bool usePrefs);

    int32_t Poll();
    int32_t AddPlayer(const RollbackPlayerDesc& player, int32_t* handle);
    int32_t AddLocalInput(int32_t handle, const uint8_t* bytes, int32_t size);
    int32_t SynchronizeInputs(uint8_t* out, int32_t size, int32_t* disconnectFlags);
    int32_t AdvanceFrame();
    int32_t SetInputFrameDelay(int32_t frames);
    int32_t SetRandomInput(bool on);
    int32_t MarkSyncFrame(int32_t flag);
    int32_t StartGame();
    int32_t SetPlayerPrefsFor(const uint8_t* bytes, int32_t size, int32_t player);
    int32_t SetPlayerPrefs(const uint8_t* bytes, int32_t size);
    int32_t SetExtraNetworkLatency(int32_t milliseconds);
    int32_t GetConfirmedFrame();
    Backend* GetBackend() { return m_backend.get(); }

  private:
    void Replace(Backend* backend);

    std::unique_ptr<Backend> m_backend;
    // Zeroed once at construction and handed to AfterPoll on later polls; nothing in this class
    // clears it in between.
    uint8_t m_pollArea[64] = {};
};

// The session of the process, null when there is none.
extern std::unique_ptr<RollbackSession> g_RollbackSession;
