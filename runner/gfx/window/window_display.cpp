// Full screen, caption and colour of the main window through the window layer.
#include "runner/gfx/window/window_display.h"

#include "platform/window/window.h"
#include "runner/lib/system/shared_runner_block.h"
#include "runner/run/window/main_window.h"

namespace {

uint32_t g_colour = 0xFFFFFFFF;

} // namespace

bool Window_GetFullscreen() {
    return g_MainWindow && OsWindow_GetFullscreen(g_MainWindow) != OsFullscreen::Off;
}

// With borderless full screen enabled, full screen is a borderless window over the display.
void Window_SetFullscreen(bool fullscreen) {
    if (!g_MainWindow) return;
    const OsFullscreen mode = SharedRunnerBlock_Get().borderlessFullscreen
                                  ? OsFullscreen::Desktop
                                  : OsFullscreen::Exclusive;
    OsWindow_SetFullscreen(g_MainWindow, fullscreen ? mode : OsFullscreen::Off);
}

bool Window_GetBorderlessFullscreen() {
    return g_MainWindow && OsWindow_GetFullscreen(g_MainWindow) == OsFullscreen::Desktop;
}

void Window_SetCaption(const char* caption) {
    if (g_MainWindow) OsWindow_SetCaption(g_MainWindow, caption);
}

void Window_SetColour(uint32_t colour) {
    g_colour = colour | 0xFF000000;
}

uint32_t Window_GetColour() {
    return g_colour;
}

void GR_D3D_BeforeModalDialog() {}
