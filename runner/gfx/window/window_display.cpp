// Full screen, caption and colour of the main window through the window layer.
#include "runner/gfx/window/window_display.h"

#include "platform/window/window.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/window/window_placement.h"
#include "runner/lib/system/shared_runner_block.h"
#include "runner/run/window/main_window.h"
#include "runner/run/window/window_proc.h"

namespace {

uint32_t g_colour = 0xFFFFFFFF;

} // namespace

bool Window_GetFullscreen() {
    return SharedRunnerBlock_Get().fullscreenWanted != 0;
}

// Recorded at once and applied by the resize countdown: the display reset gives the window the
// monitor's size and the swap chain full screen. Borderless full screen changes the style now.
void Window_SetFullscreen(bool fullscreen) {
    SharedRunnerBlock& block = SharedRunnerBlock_Get();
    if (fullscreen == Window_GetFullscreen()) return;
    DisplayDevice& d = g_DisplayDevice;
    if (fullscreen) {
        d.savedWidth = d.windowWidth;
        d.savedHeight = d.windowHeight;
    }
    block.fullscreenWanted = fullscreen;
    g_DisplayChange.countdown = DISPLAY_CHANGE_FRAMES;
    if (block.borderlessFullscreen)
        Window_Restyle(fullscreen ? block.borderlessStyle : block.windowedStyle);
    else
        d.skipCentring = true;
}

bool Window_GetBorderlessFullscreen() {
    return SharedRunnerBlock_Get().borderlessFullscreen != 0;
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
