// The mouse in the main window: moving the cursor to a client point, and the mouse lock that
// keeps the cursor at the client centre and hidden.
#pragma once

#include <cstdint>

// Moves the cursor to a client point, only while the window is active.
void Window_SetMousePosition(int32_t x, int32_t y);
// Nothing when unchanged; otherwise the next 10 frames read no movement, and the cursor is
// hidden while locked, else shown as its constant says.
void Window_SetMouseLocked(bool lock);
bool Window_GetMouseLocked();
