// Whether the frame draws: the setting behind draw_enable_drawevent.
#pragma once

// On at start; while off, the frame runs no draw pass and presents nothing.
extern bool g_DrawEnableDrawEvent;
