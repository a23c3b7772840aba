// Window points in GUI coordinates, for the virtual keys and the gesture events.
#pragma once

#include <cstdint>

// The window point through the window-to-GUI transform.
void Display_WindowToGUI(int32_t x, int32_t y, int32_t& gx, int32_t& gy);
// The screen's dots per inch, horizontally and vertically.
void Display_GetDpi(int32_t& dpiX, int32_t& dpiY);
