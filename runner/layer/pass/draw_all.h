// The draw half of a frame.
#pragma once

#include <cstdint>

// Running total of the microseconds spent in the views' clears and in popping the application
// surface's target; the debug overlay reads it.
extern uint64_t g_ClearAndResetTime;

// Draws the room: application surface, Pre-Draw, the views' room draw, Post-Draw and the GUI.
void Run_DrawAll();
// Draws a surface into a window rectangle, letterboxed to its aspect ratio when asked; with
// `clearFirst`, the window's colour is cleared first unless the copy covers every pixel.
void Run_DrawApplicationSurface(int32_t surface, float x, float y, float w, float h,
                                bool keepAspect, bool clearFirst);
