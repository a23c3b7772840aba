// Fitting the window's client size to the screen.
#pragma once

#include <cstdint>

// Narrows the size to the screen width, then lowers it to the screen height less the
// caption allowance; with keepAspect the other side is scaled by the same ratio.
void Window_FitToScreen(int32_t& width, int32_t& height, int32_t screenWidth, int32_t screenHeight,
                        int32_t captionAllowance, bool keepAspect);
