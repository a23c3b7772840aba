// The mixer's hot loops in 256-bit lanes, for processors with AVX2. They are picked once at
// start and give the same samples as the plain loops: the same operations in the same order,
// eight (or sixteen) frames at a time, without fused multiply-adds.
#pragma once

#include <cstdint>

// The widths of the mix pass's loops: the plain ones, 256-bit lanes (AVX2), and 512-bit lanes
// (AVX-512) for the 16-bit resampler with 256-bit lanes elsewhere.
enum VVAL_MixWidth : int32_t { VVAL_MIX_PLAIN, VVAL_MIX_AVX2, VVAL_MIX_AVX512 };

// Whether the mix pass (the resamplers, the stereo mixes and the reverb's combs) uses the wide
// loops; true at start when the processor has them.
bool VVAL_MixWideEnabled();
// The width in use; at start the widest the processor has.
VVAL_MixWidth VVAL_MixGetWidth();
// Sets the width, held to the widest the processor has; the width set.
VVAL_MixWidth VVAL_MixSetWidth(VVAL_MixWidth width);

// A stereo bus that resampled frames are added into at steady gains, in place of being stored:
// the left output takes the first source channel, the right one the last, each where it is on.
struct VVAL_StereoTarget {
    float* dest;
    float left, right;
    bool onLeft, onRight;
};

// Frames of 16-bit samples (one or two channels) blended from consecutive frames of a buffer of
// `length` frames, the position (with a 14-bit fraction) moving by a fixed step below 2^27,
// eight or sixteen at a time, into `out` or, with a target, onto the target's frames; the number of
// frames, a multiple of eight.
uint64_t VVAL_ResampleRunWide16(int32_t channels, float* out, const int16_t* data, uint32_t length,
                                uint64_t pos, uint32_t step, uint64_t run,
                                const VVAL_StereoTarget* target);
// Steady gains onto a stereo bus, four frames at a time; the number added. The left output takes
// the first source channel and the right one the last, each at its gain, or nothing where the
// gain is null.
int32_t VVAL_MixStereoWide(int32_t sourceChannels, const float* scratch, float* dest,
                           int32_t frames, const float* left, const float* right);
