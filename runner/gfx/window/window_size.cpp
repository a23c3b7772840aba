// Client size requests fitted to the monitor, and keeping the window on a monitor.
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/textures/gpu_texture.h"
#include "runner/gfx/window/window_display.h"
#include "runner/gfx/window/window_placement.h"
#include "runner/gfx/window/window_resize.h"
#include "runner/layer/cameras/view_ports.h"
#include "runner/lib/system/shared_runner_block.h"
#include "runner/run/window/main_window.h"
#include "runner/run/window/window_fit.h"
#include "runner/run/window/window_proc.h"

#include <algorithm>
#include <memory>

namespace {

// Takes requests for a client size, cuts them to what the monitor and a texture can hold, and
// records them as the pending size that the resize countdown applies. An ordinary window is also
// resized at once, before the countdown ends. The reset in turn calls back here after placing a
// window, to bring it onto a monitor if it lies on none.
int32_t ClientSize(bool width) {
    if (!g_MainWindow) return 0;
    int32_t w = 0, h = 0;
    OsWindow_GetClientSize(g_MainWindow, w, h);
    return width ? w : h;
}

// A client size the monitor cannot hold, with the caption of a bordered window, is made smaller
// as the window's creation makes it.
void FitToMonitor(int32_t& width, int32_t& height) {
    // Without a display there is nothing to fit to, and the size stays as asked.
    if (OsDisplay_Count() == 0) return;
    const OsRect monitor = Display_GetMonitorBounds();
    const OsFrameMetrics frame = OsWindow_GetFrameMetrics();
    Window_FitToScreen(width, height, monitor.right - monitor.left, monitor.bottom - monitor.top,
                       Window_GetShowBorder() ? frame.captionHeight + 2 * frame.frameHeight : 0,
                       g_DisplayDevice.keepAspect);
}

} // namespace

int32_t Window_GetClientWidth() {
    return ClientSize(true);
}

int32_t Window_GetClientHeight() {
    return ClientSize(false);
}

void Window_SetSize(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return;
    FitToMonitor(width, height);
    // Each side is capped on its own, after the fit.
    g_DisplayChange.width = std::min(width, TEXTURE_MAX_DIMENSION);
    g_DisplayChange.height = std::min(height, TEXTURE_MAX_DIMENSION);
    // The request is already recorded when these checks return. One made in full screen therefore
    // waits, and on leaving it takes precedence over the saved size.
    if (Window_GetClientWidth() == g_DisplayChange.width &&
        Window_GetClientHeight() == g_DisplayChange.height)
        return;
    if (SharedRunnerBlock_Get().fullscreenWanted) return;
    if (g_DisplayChange.countdown != 1 && g_DisplayChange.countdown <= DISPLAY_CHANGE_FRAMES)
        g_DisplayChange.countdown = DISPLAY_CHANGE_FRAMES;
    g_DisplayDevice.skipCentring = true;
    GR_D3D_ResizeStep();
}

void Window_SetRectangle(int32_t x, int32_t y, int32_t width, int32_t height) {
    // Position comes first, since the resize step keeps the corner it finds.
    Window_SetPosition(x, y);
    Window_SetSize(width, height);
    // Set here as well because Window_SetSize can return before setting it.
    g_DisplayDevice.skipCentring = true;
}

void Window_FitToMonitor() {
    if (!g_MainWindow) return;
    const SharedRunnerBlock& block = SharedRunnerBlock_Get();
    int32_t x = 0, y = 0;
    OsWindow_ClientToScreen(g_MainWindow, x, y);
    const int32_t displays = OsDisplay_Count();
    auto monitors = std::make_unique<double[][4]>(size_t(displays > 0 ? displays : 0));
    int32_t count = 0;
    OsDisplay display;
    for (int32_t i = 0; i < displays; ++i) {
        // Unreadable displays are skipped and the rest packed together, so count may be below
        // displays.
        if (!OsDisplay_Get(i, display)) continue;
        double* m = monitors[count++];
        m[0] = display.bounds.left;
        m[1] = display.bounds.top;
        m[2] = display.bounds.right;
        m[3] = display.bounds.bottom;
    }
    if (count == 0) return;
    const int32_t w = block.clientWidth, h = block.clientHeight;
    // An index of 0 or more means the window already lies on a monitor. Otherwise the second call
    // picks one, and its result is used as an index, which is why count must not be 0.
    if (Display_FindMonitorForRect(x, y, w, h, count, monitors.get(), false) >= 0) return;
    const double* m = monitors[Display_FindMonitorForRect(x, y, w, h, count, monitors.get(), true)];
    // Each axis moves only if the window is wholly past that edge. On a monitor from 0 to 1920, a
    // client 800 wide at 2500 goes to 1120, and one at -900 to 0.
    if (x + w <= m[0])
        x = int32_t(m[0]);
    else if (x >= m[2])
        x = int32_t(m[2]) - w;
    if (y + h <= m[1])
        y = int32_t(m[1]);
    else if (y >= m[3])
        y = int32_t(m[3]) - h;
    OsRect outer = {x, y, x + w, y + h};
    OsWindow_AdjustRect(outer, block.windowedStyle);
    OsWindow_SetRect(g_MainWindow, outer);
    g_DisplayDevice.skipCentring = true;
}
