// IEEE binary16 conversions of the buffer_f16 data type.
#pragma once

#include <cstdint>

// The real as binary16: rounded at the mantissa's bit 13 (halves away from zero), quiet NaN
// 0x7E00, magnitudes of 65520 and more 0x7C00, small values truncated to denormals or 0.
uint16_t Half_FromReal(double value);
// Exact binary16 to float, denormals, infinities and NaNs included.
float Half_ToFloat(uint16_t half);
