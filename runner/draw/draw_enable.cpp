// The draw_enable_drawevent setting.
#include "runner/draw/draw_enable.h"

bool g_DrawEnableDrawEvent = true;
