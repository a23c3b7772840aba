// The sync-test back end.
#include "runner/rollback/sync_test_backend.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Runs a local session that checks whether simulation is deterministic. Inputs collect in
// m_current, SynchronizeInputs moves them to m_last and hands them out, and AdvanceFrame saves the
// new frame, reloads the previous one and has the listener play it again from m_saved. The
// listener's replay is expected to call back into both methods, with m_rollingBack telling them
// not to take new inputs or start another check.
SyncTestBackend::SyncTestBackend(SessionListener* listener, int32_t players, int32_t inputSize,
                                 bool manualStart, bool usePrefs)
    : LocalBackend(listener, manualStart, usePrefs), m_sync(listener), m_players(players),
      m_inputSize(std::clamp(inputSize, 0, 30)), m_current(size_t(players)),
      m_last(size_t(players)), m_saved(size_t(players)) {}

int32_t SyncTestBackend::AddPlayer(const RollbackPlayerDesc& player, int32_t* handle) {
    if (player.number < 1 || player.number > m_players) return ROLLBACK_INVALID_PLAYER;
    *handle = player.number - 1;
    return ROLLBACK_OK;
}

int32_t SyncTestBackend::AddLocalInput(int32_t handle, const uint8_t* bytes, int32_t size) {
    if (!m_running) return ROLLBACK_NOT_RUNNING;
    if (handle < 0 || handle >= m_players) return ROLLBACK_INVALID_PLAYER;
    const int32_t n = std::clamp(size, 0, 30);
    GameInput& input = m_current[size_t(handle)];
    // Bits are merged, so several calls within a frame add up until AdvanceFrame clears them.
    for (int32_t i = 0; i < n; ++i)
        input.bits[i] |= bytes[i];
    return ROLLBACK_OK;
}

int32_t SyncTestBackend::SynchronizeInputs(uint8_t* out, int32_t size, int32_t* disconnectFlags) {
    if (m_rollingBack) {
        m_last = m_saved;
    } else {
        // Frame 0 needs its own save, because AdvanceFrame saves only after raising the count.
        if (m_sync.FrameCount() == 0) m_sync.SaveCurrentFrame();
        // Player 0 keeps the real input; the others get random bytes, which the replay reuses from
        // m_saved.
        if (m_randomInput && m_players > 1)
            for (int32_t p = 1; p < m_players; ++p)
                for (int32_t i = 0; i < m_inputSize; ++i)
                    m_current[size_t(p)].bits[i] = uint8_t(std::rand() & 0xFF);
        m_last = m_current;
    }
    for (int32_t p = 0; p < m_players; ++p) {
        const int32_t at = p * m_inputSize;
        // A short buffer is filled as far as it goes: with 4 bytes per player and size 6, player 1
        // gets 2 bytes and player 2 none.
        const int32_t n = std::clamp(size - at, 0, m_inputSize);
        if (n) std::memcpy(out + at, m_last[size_t(p)].bits, size_t(n));
    }
    if (disconnectFlags) disconnectFlags[0] = 0;
    return ROLLBACK_OK;
}

int32_t SyncTestBackend::AdvanceFrame() {
    const int32_t a = m_sync.FrameCount();
    const int32_t b = a + 1;
    m_sync.IncrementFrame();
    for (GameInput& input : m_current)
        std::memset(input.bits, 0, sizeof input.bits);
    // The nested call made by the replay ends here, after saving its result for the outer call to
    // compare.
    if (m_rollingBack) return ROLLBACK_OK;
    m_expectedFrame = b;
    m_saved = m_last;
    const SavedFrame& first = m_sync.GetLastSavedFrame();
    // The state is copied because the replay saves the same frame number into the same slot, which
    // frees the first buffer.
    m_firstState.assign(first.state, first.state + first.stateSize);
    m_firstChecksum = first.checksum;
    // The marked frame and the one after it are accepted without a replay. With the initial mark
    // of -1, this covers the first advance, from frame 0 to 1.
    if (a == m_syncFrame || a == m_syncFrame + 1) {
        m_lastVerified = b;
        return ROLLBACK_OK;
    }
    if (m_lastVerified >= b) return ROLLBACK_OK;
    // Going from frame 1 to 2, this loads frame 1 and replays it, so frame 2 is saved a second
    // time.
    m_sync.LoadFrame(m_lastVerified);
    m_rollingBack = true;
    m_listener->AdvanceFrame();
    if (m_sync.FrameCount() != m_expectedFrame)
        std::fprintf(stderr, "Frame number %d does not match saved frame number %d\n",
                     m_sync.FrameCount(), m_expectedFrame);
    const SavedFrame& again = m_sync.GetLastSavedFrame();
    if (again.checksum != m_firstChecksum) {
        m_listener->LogState("state-original.log", m_firstState.data(),
                             int32_t(m_firstState.size()));
        m_listener->LogState("state-rollback.log", again.state, again.stateSize);
        m_listener->CompareStates(m_firstState.data(), int32_t(m_firstState.size()), again.state,
                                  again.stateSize);
        std::fprintf(stderr, "Checksum for frame %d does not match saved (%d != %d)\n", b,
                     int32_t(again.checksum), int32_t(m_firstChecksum));
    }
    m_lastVerified = b;
    m_rollingBack = false;
    return ROLLBACK_OK;
}

int32_t SyncTestBackend::SetRandomInput(bool on) {
    m_randomInput = on;
    return ROLLBACK_OK;
}

int32_t SyncTestBackend::MarkSyncFrame(int32_t) {
    m_syncFrame = m_sync.FrameCount();
    return ROLLBACK_OK;
}

int32_t SyncTestBackend::GetConfirmedFrame() {
    // During a replay the current frame counts as confirmed; otherwise it is the one before, but
    // not below 0.
    return std::max(0, m_sync.FrameCount() - (m_rollingBack ? 0 : 1));
}
