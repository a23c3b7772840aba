// The window-to-GUI transform. No GUI size is set apart from the window yet, so GUI pixels are
// window pixels.
#include "runner/input/gui_transform.h"

void Display_WindowToGUI(int32_t x, int32_t y, int32_t& gx, int32_t& gy) {
    gx = x;
    gy = y;
}

// The logical resolution of a screen at normal scaling.
void Display_GetDpi(int32_t& dpiX, int32_t& dpiY) {
    dpiX = 96;
    dpiY = 96;
}
