// A copy of the last device mix for the overlay's audio window, taken only while it is asked
// for, so the window never reads a buffer the mixer is writing.
#pragma once

#include <cstdint>
#include <vector>

struct VVAL_MixCapture {
    std::vector<uint8_t> samples; // interleaved, as the device takes them
    int32_t frames = 0;
    int32_t channels = 0;
    int32_t bytesPerSample = 0; // 2 signed 16-bit, 4 float
};

// Starts or stops the copying; stopping drops the last copy.
void VVAL_SetMixCapture(bool on);
// Called by the mixer after each device pass.
void VVAL_CaptureMix(const void* output, int32_t frames, int32_t channels, int32_t bytesPerSample);
// The last pass copied; false when there is none.
bool VVAL_LastMix(VVAL_MixCapture* out);
// Sample k of channel j as a value in -1..1; 0 past the data or for another sample width.
float VVAL_MixSample(const VVAL_MixCapture& mix, int32_t channel, int32_t k);
