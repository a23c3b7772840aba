// The window, application-surface, display and monitor sizes.
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/window/window_display.h"
#include "runner/lib/system/shared_runner_block.h"
#include "runner/run/window/main_window.h"

// Answers size questions from two stores: the window's client size comes from the shared runner
// block, the application-surface and display sizes from g_DisplayDevice. The monitor's bounds are
// asked of the system at each call, with fallbacks when it names no display.
int32_t GR_GetWindowWidth() {
    return SharedRunnerBlock_Get().clientWidth;
}

int32_t GR_GetWindowHeight() {
    return SharedRunnerBlock_Get().clientHeight;
}

int32_t GR_GetAppSurfaceWidth() {
    return g_DisplayDevice.restoreWidth;
}

int32_t GR_GetAppSurfaceHeight() {
    return g_DisplayDevice.restoreHeight;
}

int32_t Display_GetWidth() {
    return g_DisplayDevice.displayWidth;
}

int32_t Display_GetHeight() {
    return g_DisplayDevice.displayHeight;
}

OsRect Display_GetMonitorBounds() {
    OsDisplay display;
    const int32_t index = g_MainWindow ? OsWindow_GetDisplayIndex(g_MainWindow) : 0;
    // The window's own display is tried first, then display 0, which also covers an index that is
    // no longer valid.
    if (OsDisplay_Get(index, display) || OsDisplay_Get(0, display)) return display.bounds;
    // Without a display the window is its own screen: full screen leaves it as it is.
    if (OsDisplay_Count() == 0 && g_MainWindow) {
        int32_t x = 0, y = 0, width = 0, height = 0;
        OsWindow_ClientToScreen(g_MainWindow, x, y);
        OsWindow_GetClientSize(g_MainWindow, width, height);
        return OsRect{x, y, x + width, y + height};
    }
    // Last resort, reached without a window or when displays exist but neither query worked.
    return OsRect{0, 0, g_DisplayDevice.displayWidth, g_DisplayDevice.displayHeight};
}

void Display_GetMonitorRect(int32_t& width, int32_t& height) {
    const OsRect bounds = Display_GetMonitorBounds();
    width = bounds.right - bounds.left;
    height = bounds.bottom - bounds.top;
}
