// YUY2 to RGBA with the integer form of the studio-range conversion: each four-byte group
// Y0 U Y1 V gives two pixels sharing U and V.
#include "runner/video/video_grabber.h"

#include "runner/core/threads/lock_guard.h"
#include "runner/core/threads/mutex.h"

#include <algorithm>
#include <cstring>

namespace {

uint8_t Clamp(int32_t v) {
    return uint8_t(std::clamp(v / 256, 0, 255));
}

void WritePixel(uint8_t* out, int32_t y, int32_t u, int32_t v) {
    const int32_t c = 298 * (y - 16);
    const int32_t d = u - 128;
    const int32_t e = v - 128;
    out[0] = Clamp(c + 409 * e + 128);
    out[1] = Clamp(c - 100 * d - 208 * e + 128);
    out[2] = Clamp(c + 516 * d + 128);
    out[3] = 255;
}

} // namespace

Mutex* Video_FrameMutex() {
    static Mutex* mutex = new Mutex("VIDEOMutex");
    return mutex;
}

SampleGrabberCallback::~SampleGrabberCallback() {
    delete[] m_frame;
}

void SampleGrabberCallback::OnProcessSample(const uint8_t* bytes, int32_t size, int32_t width,
                                            int32_t height, int32_t stride) {
    LockGuard lock(Video_FrameMutex());
    const int64_t frameSize = int64_t(width) * height * 4;
    if (frameSize != m_frameSize) {
        delete[] m_frame;
        // Zeroed, so that the part a short sample does not reach reads as black.
        m_frame = new uint8_t[size_t(frameSize)]();
        m_frameSize = frameSize;
    }
    uint8_t* out = m_frame;
    for (int32_t row = 0; row < height; ++row) {
        const int64_t rowStart = int64_t(row) * stride;
        for (int32_t group = 0; group < width / 2; ++group) {
            const int64_t at = rowStart + int64_t(group) * 4;
            if (at > int64_t(size) - 4) return;
            const uint8_t* g = bytes + at;
            WritePixel(out, g[0], g[1], g[3]);
            WritePixel(out + 4, g[2], g[1], g[3]);
            out += 8;
        }
    }
}

int32_t SampleGrabberCallback::CopyFrame(uint8_t* destination, int64_t n) {
    LockGuard lock(Video_FrameMutex());
    const int64_t count = std::min(n, m_frameSize);
    if (count > 0) std::memcpy(destination, m_frame, size_t(count));
    return int32_t(std::max<int64_t>(count, 0));
}
