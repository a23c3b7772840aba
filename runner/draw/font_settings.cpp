// Settings of the font module.
#include "runner/draw/font_settings.h"

int32_t g_FontTexturePageSize = 2048;
