// Conversion of captured packets to 16-bit mono at 16000 Hz by stepping through the input in
// 14-bit fixed point.
#include "runner/audio/recording/capture_device.h"

#include <algorithm>

namespace {

constexpr int32_t kFractionBits = 14;
constexpr uint32_t kFractionMask = (1u << kFractionBits) - 1;
constexpr int32_t kScratchBytes = CAPTURE_PACKET_SAMPLES * 4;

// A float sample scaled to 16 bits; out-of-range and NaN input is held to the range first.
float Scaled(float s) {
    return (s > 1.0f ? 1.0f : (s >= -1.0f ? s : -1.0f)) * 32767;
}

uint32_t Step(int32_t frequency) {
    return uint32_t(double(frequency) / CAPTURE_OUTPUT_RATE * (1 << kFractionBits));
}

// Every output sample whose read position lies inside the packet is counted.
template <typename Sample>
int32_t Resample(const float* in, int32_t frames, int32_t channels, int32_t frequency, int16_t* out,
                 Sample sample) {
    const uint32_t step = Step(frequency);
    uint32_t position = 0, fraction = 0;
    int32_t count = 0;
    while (position < uint32_t(frames) && count < CAPTURE_PACKET_SAMPLES) {
        out[count++] = sample(in + position * channels);
        fraction += step;
        position += fraction >> kFractionBits;
        fraction &= kFractionMask;
    }
    return count;
}

} // namespace

int32_t VVAL_CapturePacketFrames(int32_t channels, int32_t bitsPerSample, int32_t frequency) {
    const int32_t frameBytes = std::max(1, channels * bitsPerSample / 8);
    int32_t frames = std::min(kScratchBytes / frameBytes, CAPTURE_PACKET_SAMPLES);
    frames = int32_t(std::min<int64_t>(
        frames, (int64_t(CAPTURE_PACKET_SAMPLES - 1) * Step(frequency)) >> kFractionBits));
    return std::max(1, frames);
}

int32_t VVAL_ConvertCapturePacket(const float* packet, int32_t frames, int32_t channels,
                                  int32_t bitsPerSample, int32_t frequency, int16_t* output) {
    if (channels == 1 && bitsPerSample == 32)
        return Resample(packet, frames, 1, frequency, output,
                        [](const float* s) { return int16_t(Scaled(s[0])); });
    if (channels == 2 && bitsPerSample == 32)
        return Resample(packet, frames, 2, frequency, output, [](const float* s) {
            return int16_t((Scaled(s[0]) + Scaled(s[1])) * 0.5f);
        });
    return -1;
}
