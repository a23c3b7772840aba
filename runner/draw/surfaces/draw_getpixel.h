// Reading one pixel back as a script value.
#pragma once

#include <cstdint>

struct RValue;

// The pixel data of a surface format as a value: a real colour word or an array of four reals;
// 1, or -1 (real 0) for a format it does not know.
int32_t PixelToValue(RValue* result, const uint8_t* pixel, int32_t format);
// One pixel of the current render target at window coordinates; false (real 0) when nothing
// could be read.
bool GR_ReadScreenPixel(int32_t x, int32_t y, RValue* result);
