// The capture ring: storage from the layer's allocator, the lock from its mutex hooks.
#include "runner/audio/recording/capture_ring.h"

#include "runner/audio/mixer/vval_hooks.h"

#include <algorithm>
#include <cstring>

namespace {

// Moves bytes between one writer and one reader through a fixed block with two wrapping indexes.
// Adding the capacity before subtracting keeps the unsigned sums from going below zero: with
// capacity 10, write index 2 and read index 7, 5 bytes are readable and 4 writable. Reads and
// writes clamp their count and advance their index under one hold of the lock.
uint32_t Readable(const CaptureRing* ring) {
    return uint32_t((ring->capacity + ring->writeIndex - ring->readIndex) % ring->capacity);
}

uint32_t Writable(const CaptureRing* ring) {
    return uint32_t((ring->capacity + ring->readIndex - ring->writeIndex - 1) % ring->capacity);
}

// Copies n bytes between the ring at the index and the outside block, wrapping; the new index.
uint32_t CopyWrapped(CaptureRing* ring, uint32_t index, uint8_t* outside, uint32_t n,
                     bool intoRing) {
    // With capacity 10, index 7 and 5 bytes, 3 go up to the end, 2 at the start, and the new index
    // is 2.
    uint32_t first = std::min<uint32_t>(n, uint32_t(ring->capacity - index));
    uint8_t* at = ring->storage + index;
    if (intoRing) {
        std::memcpy(at, outside, first);
        std::memcpy(ring->storage, outside + first, n - first);
    } else {
        std::memcpy(outside, at, first);
        std::memcpy(outside + first, ring->storage, n - first);
    }
    return uint32_t((index + n) % ring->capacity);
}

} // namespace

CaptureRing* CaptureRing_Create(uint64_t capacity) {
    auto* ring = new CaptureRing();
    VVAL_MutexCreate(&ring->lock);
    ring->storage = static_cast<uint8_t*>(VVAL_Alloc(size_t(capacity)));
    ring->capacity = capacity;
    return ring;
}

// Accepts null. No other thread may still use the ring, as its lock goes too.
void CaptureRing_Destroy(CaptureRing* ring) {
    if (!ring) return;
    VVAL_Free(ring->storage);
    VVAL_MutexDestroy(&ring->lock);
    delete ring;
}

uint32_t CaptureRing_Available(CaptureRing* ring) {
    VVAL_MutexLock(&ring->lock);
    uint32_t n = Readable(ring);
    VVAL_MutexUnlock(&ring->lock);
    return n;
}

uint32_t CaptureRing_Read(CaptureRing* ring, uint8_t* destination, uint32_t n) {
    VVAL_MutexLock(&ring->lock);
    // Clamping inside the lock keeps the count true until the index moves.
    uint32_t count = std::min(Readable(ring), n);
    ring->readIndex = CopyWrapped(ring, ring->readIndex, destination, count, false);
    VVAL_MutexUnlock(&ring->lock);
    return count;
}

uint32_t CaptureRing_Write(CaptureRing* ring, const uint8_t* source, uint32_t n) {
    VVAL_MutexLock(&ring->lock);
    uint32_t count = std::min(Writable(ring), n);
    // The source is only read when copying into the ring, which permits the const_cast. Bytes
    // beyond the free room are left out, and the return value shows it.
    ring->writeIndex =
        CopyWrapped(ring, ring->writeIndex, const_cast<uint8_t*>(source), count, true);
    VVAL_MutexUnlock(&ring->lock);
    return count;
}
