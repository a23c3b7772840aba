// The sample grabber: the latest decoded picture converted from packed YUY2 to 32-bit RGBA
// pixels, in a frame buffer shared with the drawing side under "VIDEOMutex".
#pragma once

#include <cstdint>

class SampleGrabberCallback {
  public:
    SampleGrabberCallback() = default;
    ~SampleGrabberCallback();
    SampleGrabberCallback(const SampleGrabberCallback&) = delete;
    SampleGrabberCallback& operator=(const SampleGrabberCallback&) = delete;

    // Converts width x height pixels of the sample, rows stride bytes apart, into the frame
    // buffer; a short sample is converted as far as it goes.
    void OnProcessSample(const uint8_t* bytes, int32_t size, int32_t width, int32_t height,
                         int32_t stride);
    // Copies up to n bytes of the frame buffer; the bytes copied (0 before the first frame).
    int32_t CopyFrame(uint8_t* destination, int64_t n);

  private:
    uint8_t* m_frame = nullptr;
    int64_t m_frameSize = 0;
};

// The lock of every frame buffer, made on first use and kept for the run.
class Mutex;
Mutex* Video_FrameMutex();
