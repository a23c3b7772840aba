// The byte ring a capture device's thread writes and the main thread reads, each under the
// ring's lock. One byte always stays free, so a full ring and an empty one differ.
#pragma once

#include <cstdint>

struct CaptureRing {
    void* lock = nullptr;
    uint8_t* storage = nullptr;
    uint64_t capacity = 0;
    uint32_t readIndex = 0;
    uint32_t writeIndex = 0;
};

// A ring of the given capacity in bytes, indexes 0.
CaptureRing* CaptureRing_Create(uint64_t capacity);
// Frees the storage, the lock and the ring.
void CaptureRing_Destroy(CaptureRing* ring);
// The bytes ready to read.
uint32_t CaptureRing_Available(CaptureRing* ring);
// Copies up to n bytes out, wrapping at the end; the bytes moved.
uint32_t CaptureRing_Read(CaptureRing* ring, uint8_t* destination, uint32_t n);
// Copies up to n bytes in while they fit, wrapping at the end; the bytes moved.
uint32_t CaptureRing_Write(CaptureRing* ring, const uint8_t* source, uint32_t n);
