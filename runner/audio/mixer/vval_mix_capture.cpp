// The copy of the last device mix.
#include "runner/audio/mixer/vval_mix_capture.h"

#include <atomic>
#include <cstring>
#include <mutex>

namespace {

// Holds the latest device mix behind one mutex. VVAL_CaptureMix overwrites it on each pass while
// the flag is on, VVAL_LastMix hands out a full copy, and VVAL_MixSample then reads that copy
// without locking. The flag is tested before the lock, so a pass with capturing off costs one
// atomic load.
std::atomic<bool> g_on{false};
std::mutex g_lock;
VVAL_MixCapture g_last;

} // namespace

void VVAL_SetMixCapture(bool on) {
    g_on.store(on);
    if (on) return;
    std::lock_guard<std::mutex> hold(g_lock);
    g_last = VVAL_MixCapture{};
}

void VVAL_CaptureMix(const void* output, int32_t frames, int32_t channels, int32_t bytesPerSample) {
    if (!g_on.load(std::memory_order_relaxed) || frames <= 0 || channels <= 0) return;
    const size_t bytes = size_t(frames) * size_t(channels) * size_t(bytesPerSample);
    std::lock_guard<std::mutex> hold(g_lock);
    g_last.samples.resize(bytes);
    std::memcpy(g_last.samples.data(), output, bytes);
    g_last.frames = frames;
    g_last.channels = channels;
    g_last.bytesPerSample = bytesPerSample;
}

bool VVAL_LastMix(VVAL_MixCapture* out) {
    std::lock_guard<std::mutex> hold(g_lock);
    if (g_last.samples.empty()) return false;
    *out = g_last;
    return true;
}

float VVAL_MixSample(const VVAL_MixCapture& mix, int32_t channel, int32_t k) {
    if (channel < 0 || channel >= mix.channels || k < 0 || k >= mix.frames) return 0.0f;
    // Byte offset of the sample: in 16-bit stereo, channel 1 of frame 3 lies at (3 * 2 + 1) * 2 =
    // 14.
    const size_t at =
        (size_t(k) * size_t(mix.channels) + size_t(channel)) * size_t(mix.bytesPerSample);
    if (at + size_t(mix.bytesPerSample) > mix.samples.size()) return 0.0f;
    if (mix.bytesPerSample == 2) {
        int16_t v;
        std::memcpy(&v, mix.samples.data() + at, 2);
        // Maps -32768 to -1 and 32767 to just under 1.
        return float(v) / 32768.0f;
    }
    if (mix.bytesPerSample == 4) {
        float v;
        std::memcpy(&v, mix.samples.data() + at, 4);
        return v;
    }
    return 0.0f;
}
