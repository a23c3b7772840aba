// The main window as the display sees it: full-screen state, caption and background colour,
// and the hook run before a modal dialog.
#pragma once

#include <cstdint>

// Full screen takes the display exclusively; borderless full screen is a borderless window
// over the whole display with the desktop mode kept.
bool Window_GetFullscreen();
void Window_SetFullscreen(bool fullscreen);
bool Window_GetBorderlessFullscreen();
// The main window's title (UTF-8).
void Window_SetCaption(const char* caption);
// The window's background colour; the alpha byte is forced to 255.
void Window_SetColour(uint32_t colour);
uint32_t Window_GetColour();
// Run before a message box or another modal dialog; nothing to do with this device.
void GR_D3D_BeforeModalDialog();
