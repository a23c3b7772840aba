// Settings of the font module.
#include "runner/draw/fonts/font_settings.h"

int32_t g_FontTexturePageSize = 2048;
