// The anti-aliasing levels the display device supports, as a bit set.
#pragma once

#include <cstdint>

// Set when the device is made and when the level changes; 0 before.
extern int32_t g_DisplayAALevels;
