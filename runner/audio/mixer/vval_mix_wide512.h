// The mixer's 16-bit resampler in 512-bit lanes, for processors with AVX-512; the wide loops'
// switch picks it.
#pragma once

#include "runner/audio/mixer/vval_mix_wide.h"

#include <cstdint>

// Whether the processor has the AVX-512 instructions the loops use.
bool VVAL_ProcessorHasAvx512();
// As VVAL_ResampleRunWide16, sixteen frames at a time; the number of frames, a multiple of 16.
uint64_t VVAL_ResampleRunWidest16(int32_t channels, float* out, const int16_t* data,
                                  uint32_t length, uint64_t pos, uint32_t step, uint64_t run,
                                  const VVAL_StereoTarget* target);
