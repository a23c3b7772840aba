// Window operations of the window and display built-ins: position, centring, border, caption,
// size limits, the cursor position on the display and the monitors' rectangles.
#pragma once

#include <cstdint>
#include <vector>

// Puts the client area's top-left corner at the screen point; nothing in full screen.
void Window_SetPosition(int32_t x, int32_t y);
// Centres the window on the display; nothing in full screen or wallpaper mode.
void Window_Centre();
// The bordered or the borderless style; nothing when it is already current. The client area
// stays where it is.
void Window_SetShowBorder(bool show);
bool Window_GetShowBorder();
// Gives the window the style, its client area staying where it is, and starts the resize
// countdown.
void Window_Restyle(uint32_t style);
void Window_SetBorderlessFullscreen(bool enable);
// The window's caption ("" without a window).
const char* Window_GetCaption();
// The client area's top-left corner in screen pixels.
int32_t Window_GetX();
int32_t Window_GetY();
// Track limits of the client area; 0 for none.
void Window_SetMinWidth(int32_t n);
void Window_SetMaxWidth(int32_t n);
void Window_SetMinHeight(int32_t n);
void Window_SetMaxHeight(int32_t n);
// The refresh rate of the display mode; 0 when unknown.
float Display_GetFrequency();
// The cursor in screen pixels.
int32_t Display_GetMouseX();
int32_t Display_GetMouseY();
// Moves the cursor to the screen point, only while the window is active.
void Display_SetMousePosition(int32_t x, int32_t y);
// Per monitor 8 values: the rectangle's visible part on it (0s when they do not overlap), then
// the monitor's left, top, right, bottom.
std::vector<double> Display_EnumMonitors(double x1, double y1, double x2, double y2);
