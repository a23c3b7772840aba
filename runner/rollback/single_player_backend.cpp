// The single-player back end: the local input passes straight through, one frame at a time.
#include <algorithm>
#include <cstring>

#include "runner/rollback/rollback_backend.h"

// Serves a single local player by collecting input in one buffer that lasts until the frame
// advances. Several AddLocalInput calls within a frame are merged with a bitwise or, and
// SynchronizeInputs copies the result without clearing it. AdvanceFrame must therefore follow each
// simulated frame, or its input would leak into the next one.
int32_t SinglePlayerBackend::AddPlayer(const RollbackPlayerDesc& player, int32_t* handle) {
    if (player.number != 1) return ROLLBACK_INVALID_PLAYER;
    *handle = 0;
    return ROLLBACK_OK;
}

int32_t SinglePlayerBackend::AddLocalInput(int32_t, const uint8_t* bytes, int32_t size) {
    if (!m_running) return ROLLBACK_NOT_RUNNING;
    // A negative size becomes 0 and an oversized one is cut to the buffer, so the loop stays
    // inside m_input.
    const int32_t n = std::clamp(size, 0, int32_t(sizeof m_input));
    for (int32_t i = 0; i < n; ++i)
        m_input[i] |= bytes[i];
    return ROLLBACK_OK;
}

int32_t SinglePlayerBackend::SynchronizeInputs(uint8_t* out, int32_t size,
                                               int32_t* disconnectFlags) {
    // Only n bytes are written, so anything in the caller's block beyond the size of m_input is
    // left untouched.
    const int32_t n = std::clamp(size, 0, int32_t(sizeof m_input));
    if (n) std::memcpy(out, m_input, size_t(n));
    if (disconnectFlags) disconnectFlags[0] = 0;
    return ROLLBACK_OK;
}

int32_t SinglePlayerBackend::AdvanceFrame() {
    ++m_confirmedFrame;
    std::memset(m_input, 0, sizeof m_input);
    return ROLLBACK_OK;
}
