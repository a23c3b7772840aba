// The main window as the display sees it: sizes, full-screen state, caption and background
// colour, and the hook run before a modal dialog.
#pragma once

#include "platform/window/window.h"

#include <cstdint>

// The client size kept in the shared runner block.
int32_t GR_GetWindowWidth();
int32_t GR_GetWindowHeight();
// The size the application surface was made with (the restore size).
int32_t GR_GetAppSurfaceWidth();
int32_t GR_GetAppSurfaceHeight();
// The display size of the device (its output's desktop size).
int32_t Display_GetWidth();
int32_t Display_GetHeight();
// The rectangle of the monitor that holds the main window; the primary screen when unknown, and
// the window's own client rectangle when there is no display at all.
OsRect Display_GetMonitorBounds();
void Display_GetMonitorRect(int32_t& width, int32_t& height);
// The main window's client size; 0 without a window.
int32_t Window_GetClientWidth();
int32_t Window_GetClientHeight();
// Asks for a client size, applied by the resize countdown; sizes of 0 or less do nothing. A size
// the monitor cannot hold is made smaller as the window's creation fits it, keeping its aspect
// with the keep-aspect option.
void Window_SetSize(int32_t width, int32_t height);
// Places the client area and asks for its size; the window is not centred afterwards.
void Window_SetRectangle(int32_t x, int32_t y, int32_t width, int32_t height);
// Moves a window that lies on no monitor onto the nearest one.
void Window_FitToMonitor();

// Full screen as asked for; the display reset that the resize countdown ends with applies it:
// the window covers its monitor at the monitor's own size. Borderless full screen keeps the swap
// chain windowed and only restyles the window.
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
