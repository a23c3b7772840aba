// The saved-frame ring.
#include "runner/rollback/sync_ring.h"

#include "runner/rollback/rollback_backend.h"

// Keeps the latest saved states in a fixed ring, where a frame's slot is its number modulo the
// ring size. The listener makes, loads and frees the buffers, while a slot holds them until it is
// reused or the ring is destroyed, so the listener must outlive this object.
Sync::~Sync() {
    for (SavedFrame& saved : m_frames)
        Empty(saved);
}

void Sync::Empty(SavedFrame& saved) {
    if (saved.state) m_listener->Free(saved.state);
    if (saved.table) m_listener->Free(saved.table);
    saved = SavedFrame{};
}

void Sync::SaveCurrentFrame() {
    SavedFrame& saved = m_frames[m_frameCount % SYNC_RING_FRAMES];
    // The old buffers must go before the listener stores new pointers over them. Frame 25 reuses
    // slot 3, which held frame 3.
    Empty(saved);
    saved.frame = m_frameCount;
    m_listener->SaveState(&saved.state, &saved.stateSize, &saved.table, &saved.tableSize);
    saved.checksum = Rollback_Fletcher32(saved.state, size_t(saved.stateSize));
    Rollback_Log("=== Saved frame info %d (size: %d  checksum: %08x).\n", saved.frame,
                 saved.stateSize, saved.checksum);
    m_lastSaved = m_frameCount;
}

void Sync::IncrementFrame() {
    ++m_frameCount;
    SaveCurrentFrame();
}

const SavedFrame& Sync::GetLastSavedFrame() const {
    const int32_t at = m_lastSaved < 0 ? 0 : m_lastSaved % SYNC_RING_FRAMES;
    return m_frames[at];
}

void Sync::LoadFrame(int32_t frame) {
    if (frame < 0) Rollback_Assert("state->frame == frame", __FILE__, __LINE__);
    const SavedFrame& saved = m_frames[frame % SYNC_RING_FRAMES];
    // A slot may already hold a later frame, so the stored number must match exactly.
    if (saved.frame != frame) Rollback_Assert("state->frame == frame", __FILE__, __LINE__);
    if (!saved.state || !saved.stateSize)
        Rollback_Assert("state->state && state->state_size", __FILE__, __LINE__);
    Rollback_Log("=== Loading frame info %d (size: %d  checksum: %08x).\n", frame, saved.stateSize,
                 saved.checksum);
    m_listener->LoadState(saved.state, saved.stateSize, saved.table, saved.tableSize);
    // Counting resumes from the loaded frame, so the next increment overwrites the slot after it.
    m_frameCount = frame;
    m_lastSaved = frame;
}
