// What presenting measures of the display.
#pragma once

#include <cstdint>

// The refresh rate after a present: the compositor's rate (0 when unknown) becomes the
// measured one; the display mode's frequency replaces it when they differ by more than 1%,
// but the measured rate never exceeds the compositor's.
float Present_MeasureRefreshRate(float measured, float& compositorRate, float compositorNow,
                                 int32_t modeFrequency);
