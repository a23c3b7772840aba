// The sync-test back end: one to four players on one machine; after every frame it loads the
// state saved one frame earlier, simulates that frame again with the same inputs and compares
// the checksums of the two results.
#pragma once

#include <memory>
#include <vector>

#include "runner/rollback/rollback_backend.h"
#include "runner/rollback/sync_ring.h"

struct GameInput {
    int32_t frame = -1;
    int32_t size = 0;
    uint8_t bits[30] = {};
};

class SyncTestBackend : public LocalBackend {
  public:
    SyncTestBackend(SessionListener* listener, int32_t players, int32_t inputSize, bool manualStart,
                    bool usePrefs);

    int32_t AddPlayer(const RollbackPlayerDesc& player, int32_t* handle) override;
    int32_t AddLocalInput(int32_t handle, const uint8_t* bytes, int32_t size) override;
    int32_t SynchronizeInputs(uint8_t* out, int32_t size, int32_t* disconnectFlags) override;
    int32_t AdvanceFrame() override;
    int32_t SetRandomInput(bool on) override;
    int32_t MarkSyncFrame(int32_t) override;
    int32_t SetPlayerPrefsFor(const uint8_t* bytes, int32_t size, int32_t player) override {
        return AnnouncePrefs(bytes, size, player);
    }
    int32_t SetPlayerPrefs(const uint8_t* bytes, int32_t size) override {
        return AnnouncePrefs(bytes, size, 0);
    }
    int32_t GetConfirmedFrame() override;

  private:
    Sync m_sync;
    int32_t m_players;
    int32_t m_inputSize;
    int32_t m_lastVerified = 0;
    int32_t m_syncFrame = -1;
    bool m_rollingBack = false;
    bool m_randomInput = true;
    std::vector<GameInput> m_current, m_last, m_saved;
    int32_t m_expectedFrame = 0;
    uint32_t m_firstChecksum = 0;
    std::vector<uint8_t> m_firstState;
};
