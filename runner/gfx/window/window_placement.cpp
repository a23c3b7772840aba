// Window placement, border, caption and limits, and the display's cursor and monitors.
#include "runner/gfx/window/window_placement.h"

#include "platform/window/window.h"
#include "platform/window/window_codes.h"
#include "runner/code/settings/runner_settings.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/window/window_display.h"
#include "runner/lib/system/shared_runner_block.h"
#include "runner/run/window/main_window.h"
#include "runner/run/window/window_proc.h"

#include <algorithm>

namespace {

// Moves, centres and restyles the main window, and reads or sets the cursor and monitor data of
// the display. Callers give client coordinates while the window layer places outer rectangles, so
// the methods convert between the two. Styles, limits and the borderless choice live in the shared
// runner block, where the resize code reads the styles too. A restyle also starts the resize
// countdown, whose end resets the display.
bool Placeable() {
    return g_MainWindow && !Window_GetFullscreen() && !g_RunnerSettings.wallpaper;
}

bool Active() {
    return g_MainWindow && OsWindow_HasFocus(g_MainWindow);
}

// Starts or restarts the countdown. A value of 1 is left alone, so a reset due on the next step is
// not put off, and a value above DISPLAY_CHANGE_FRAMES is not shortened.
void RaiseWindowChange() {
    if (g_DisplayChange.countdown != 1 && g_DisplayChange.countdown <= DISPLAY_CHANGE_FRAMES)
        g_DisplayChange.countdown = DISPLAY_CHANGE_FRAMES;
}

// The member pointer picks which limit is written. The value is kept even without a window; with
// one, the window layer is told at once.
void SetLimit(int32_t SharedRunnerBlock::*field, int32_t n) {
    SharedRunnerBlock_Get().*field = n;
    if (g_MainWindow) OsWindow_UpdateSizeLimits(g_MainWindow);
}

} // namespace

void Window_SetPosition(int32_t x, int32_t y) {
    if (!Placeable()) return;
    // The window layer places the outer rectangle; the client area lands on the point.
    const OsRect outer = OsWindow_GetRect(g_MainWindow);
    // Client point 0, 0 in screen pixels is where the client area lies now. With the outer left at
    // 100 and the client left at 108, a request for 200 gives dx = 92: the outer left becomes 192
    // and the client left 200.
    int32_t cx = 0, cy = 0;
    OsWindow_ClientToScreen(g_MainWindow, cx, cy);
    const int32_t dx = x - cx, dy = y - cy;
    OsWindow_SetRect(g_MainWindow,
                     {outer.left + dx, outer.top + dy, outer.right + dx, outer.bottom + dy});
}

void Window_Centre() {
    if (!Placeable()) return;
    const OsRect outer = OsWindow_GetRect(g_MainWindow);
    const int32_t w = outer.right - outer.left, h = outer.bottom - outer.top;
    // A window 800 wide on a display 1920 wide gets x = 560; one wider than the display gets a
    // negative x.
    const int32_t x = (Display_GetWidth() - w) / 2, y = (Display_GetHeight() - h) / 2;
    OsWindow_SetRect(g_MainWindow, {x, y, x + w, y + h});
}

void Window_SetShowBorder(bool show) {
    if (!g_MainWindow) return;
    SharedRunnerBlock& block = SharedRunnerBlock_Get();
    const uint32_t style = show ? block.windowedStyle : block.borderlessStyle;
    if (block.style == style) return;
    // Recorded before the full-screen check, so Window_GetShowBorder reports the choice even when
    // the window is not restyled.
    block.style = style;
    if (Window_GetFullscreen()) return;
    Window_Restyle(style);
}

void Window_Restyle(uint32_t style) {
    if (!g_MainWindow) return;
    int32_t x = 0, y = 0, w = 0, h = 0;
    // Position and client size are read before the style changes, because a new frame can shift
    // the client area. The outer rectangle is then built around these old values.
    OsWindow_ClientToScreen(g_MainWindow, x, y);
    OsWindow_GetClientSize(g_MainWindow, w, h);
    OsWindow_SetStyle(g_MainWindow, style | WS_VISIBLE);
    OsRect outer = {x, y, x + w, y + h};
    OsWindow_AdjustRect(outer, style);
    OsWindow_SetRect(g_MainWindow, outer);
    RaiseWindowChange();
}

bool Window_GetShowBorder() {
    const SharedRunnerBlock& block = SharedRunnerBlock_Get();
    return block.style == block.windowedStyle;
}

// Only stores the choice; the window is not touched until Window_SetFullscreen or a display reset
// reads it.
void Window_SetBorderlessFullscreen(bool enable) {
    SharedRunnerBlock_Get().borderlessFullscreen = enable;
}

const char* Window_GetCaption() {
    return g_MainWindow ? OsWindow_GetCaption(g_MainWindow) : "";
}

int32_t Window_GetX() {
    int32_t x = 0, y = 0;
    if (g_MainWindow) OsWindow_ClientToScreen(g_MainWindow, x, y);
    return x;
}

int32_t Window_GetY() {
    int32_t x = 0, y = 0;
    if (g_MainWindow) OsWindow_ClientToScreen(g_MainWindow, x, y);
    return y;
}

void Window_SetMinWidth(int32_t n) {
    SetLimit(&SharedRunnerBlock::minWidth, n);
}

void Window_SetMaxWidth(int32_t n) {
    SetLimit(&SharedRunnerBlock::maxWidth, n);
}

void Window_SetMinHeight(int32_t n) {
    SetLimit(&SharedRunnerBlock::minHeight, n);
}

void Window_SetMaxHeight(int32_t n) {
    SetLimit(&SharedRunnerBlock::maxHeight, n);
}

float Display_GetFrequency() {
    OsDisplay display;
    // Without a window, display 0 is asked.
    const int32_t index = g_MainWindow ? OsWindow_GetDisplayIndex(g_MainWindow) : 0;
    if (!OsDisplay_Get(index, display)) return 0.0f;
    return static_cast<float>(display.refreshRate);
}

int32_t Display_GetMouseX() {
    int32_t x = 0, y = 0;
    OsCursor_GetPos(x, y);
    return x;
}

int32_t Display_GetMouseY() {
    int32_t x = 0, y = 0;
    OsCursor_GetPos(x, y);
    return y;
}

void Display_SetMousePosition(int32_t x, int32_t y) {
    if (Active()) OsCursor_SetPos(x, y);
}

std::vector<double> Display_EnumMonitors(double x1, double y1, double x2, double y2) {
    std::vector<double> values;
    const int32_t count = OsDisplay_Count();
    for (int32_t i = 0; i < count; ++i) {
        OsDisplay display;
        // A monitor that cannot be read adds no values, so the result may hold fewer than 8 per
        // counted display.
        if (!OsDisplay_Get(i, display)) continue;
        const double left = display.bounds.left, top = display.bounds.top;
        const double right = display.bounds.right, bottom = display.bounds.bottom;
        double visible[4] = {0, 0, 0, 0};
        // Strict comparisons: a rectangle that only touches a monitor's edge gets zeros. For 0, 0,
        // 2000, 500, a monitor spanning x 0 to 1920 shows 0 to 1920, and its right neighbour 1920
        // to 2000.
        if (x2 > left && x1 < right && y2 > top && y1 < bottom) {
            visible[0] = std::max(x1, left);
            visible[1] = std::max(y1, top);
            visible[2] = std::min(x2, right);
            visible[3] = std::min(y2, bottom);
        }
        values.insert(values.end(), visible, visible + 4);
        values.insert(values.end(), {left, top, right, bottom});
    }
    return values;
}
