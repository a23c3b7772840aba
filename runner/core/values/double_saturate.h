// Whole numbers from doubles that may lie outside the integer's range: truncation toward zero,
// held at the nearest end of the range; NaN gives 0. For positions, bounds and counts, where
// the processor's smallest-integer answer (Double_TruncInt32) would turn a far value around.
#pragma once

#include <cstdint>

int32_t Double_SaturateInt32(double d);
int64_t Double_SaturateInt64(double d);
