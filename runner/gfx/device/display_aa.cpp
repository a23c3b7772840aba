// The display's supported anti-aliasing levels.
#include "runner/gfx/device/display_aa.h"

int32_t g_DisplayAALevels = 0;
