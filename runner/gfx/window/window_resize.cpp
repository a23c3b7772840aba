// Window-size and full-screen changes: recorded as a pending size and a countdown, stepped by
// the frame, and applied to the window, swap chain, ScreenTexture and drawing size at its end.
#include "runner/gfx/window/window_resize.h"

#include "platform/window/window_codes.h"
#include "runner/core/system/console.h"
#include "runner/draw/surfaces/surface_table.h"
#include "runner/gfx/device/device_textures.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/gfx/state/view_matrices.h"
#include "runner/gfx/window/window_display.h"
#include "runner/lib/system/shared_runner_block.h"
#include "runner/run/window/window_proc.h"

namespace {

// Carries out size and full-screen changes in two stages. While the countdown in g_DisplayChange
// is above 1, each step only stretches a plain window to the pending size; at 1 the display reset
// frees the surfaces, settles style and size, and makes the swap chain anew. A pending size counts
// only when neither side is -1. The skipCentring flag, shared with the window size code, tells the
// reset to keep the window's corner instead of centring it.
bool Pending() {
    return g_DisplayChange.width != -1 && g_DisplayChange.height != -1;
}

// The window rectangle whose client area of the block's size is centred on the monitor.
OsRect Centred(int32_t width, int32_t height) {
    const OsRect monitor = Display_GetMonitorBounds();
    // The 1 rounds an odd gap up: 801 on 1920 leaves 1119, so the left is 560. With no gap it adds
    // nothing, so a client as large as the monitor starts exactly at its corner.
    const int32_t left = monitor.left + (monitor.right - monitor.left - width + 1) / 2;
    const int32_t top = monitor.top + (monitor.bottom - monitor.top - height + 1) / 2;
    return {left, top, left + width, top + height};
}

void SetWindowRect(OsRect client, uint32_t style) {
    CWindow* window = g_DisplayDevice.window;
    if (!window) return;
    OsWindow_AdjustRect(client, style);
    OsWindow_SetRect(window, client);
}

void ApplyWindowed(bool stay, bool centringSkipped) {
    DisplayDevice& d = g_DisplayDevice;
    SharedRunnerBlock& block = SharedRunnerBlock_Get();
    // The pending size becomes the restore size, from which the client and window sizes below are
    // taken.
    if (!stay && Pending()) {
        d.restoreWidth = g_DisplayChange.width;
        d.restoreHeight = g_DisplayChange.height;
    }
    if (!centringSkipped) {
        block.clientWidth = d.windowWidth = d.restoreWidth;
        block.clientHeight = d.windowHeight = d.restoreHeight;
    }
    // Made before the window is placed, and also when there is no window, which ends the method
    // just below.
    GR_D3D_CreateSwapChain(d.window, d.windowWidth, d.windowHeight, d.optionFlags);
    if (!d.window) return;
    if (d.skipCentring) {
        const OsRect outer = OsWindow_GetRect(d.window);
        OsRect client = {outer.left, outer.top, outer.left + block.clientWidth,
                         outer.top + block.clientHeight};
        // Adjusting moves the left and top outwards too, so only the resulting width and height
        // are used. With a frame of 8 on each side, a client 640 wide gives an outer width of 656,
        // measured from the old left edge.
        OsWindow_AdjustRect(client, block.windowedStyle);
        OsWindow_SetRect(d.window, {outer.left, outer.top, outer.left + client.right - client.left,
                                    outer.top + client.bottom - client.top});
    } else {
        RunnerConsole->Output("Resizing window...");
        SetWindowRect(Centred(block.clientWidth, block.clientHeight), block.windowedStyle);
    }
    Window_FitToMonitor();
}

void ApplyFullscreen(bool stay) {
    DisplayDevice& d = g_DisplayDevice;
    // A size asked for on the way into full screen is not shown; it is kept as the restore size,
    // while the window has the monitor's size.
    if (!stay && Pending()) {
        d.restoreWidth = g_DisplayChange.width;
        d.restoreHeight = g_DisplayChange.height;
    }
    if (!d.skipCentring) {
        RunnerConsole->Output("Resizing fullscreen window...");
        SetWindowRect(Centred(d.windowWidth, d.windowHeight), 0);
    }
    GR_D3D_CreateSwapChain(d.window, d.windowWidth, d.windowHeight, d.optionFlags);
}

} // namespace

void GR_D3D_ApplyWindowResize() {
    DisplayDevice& d = g_DisplayDevice;
    SharedRunnerBlock& block = SharedRunnerBlock_Get();
    d.pacing.vblankFallback = false;

    bool restyle;
    // Leaving full screen: the size saved by Window_SetFullscreen becomes the pending one, unless
    // a newer request is waiting. A window of 800 x 600 that went to 1920 x 1080 thus returns to
    // 800 x 600. Setting the saved size to -1 keeps later resets from restoring it again.
    if (!block.fullscreenWanted && d.savedWidth != -1) {
        if (!Pending()) {
            g_DisplayChange.width = d.savedWidth;
            g_DisplayChange.height = d.savedHeight;
        }
        d.savedWidth = d.savedHeight = -1;
        restyle = true;
    } else {
        restyle = block.displaySwitched;
    }

    // True only when full screen is wanted and displaySwitched is set, as the branch above is for
    // windowed mode. The window's style and size are then left alone and a pending size is not
    // used.
    const bool stay = block.fullscreenWanted && restyle;
    const bool pendingUsed = Pending() && !stay;
    const int32_t candidateWidth = pendingUsed ? g_DisplayChange.width : d.windowWidth;
    const int32_t candidateHeight = pendingUsed ? g_DisplayChange.height : d.windowHeight;
    // If the size does not change, the window keeps its place: a pending 1024 x 768 on a window of
    // that size must not make it jump to the centre.
    const bool unchanged = candidateWidth == d.windowWidth && candidateHeight == d.windowHeight;
    const bool centringSkipped = unchanged || stay;
    if (centringSkipped) d.skipCentring = true;

    if (!block.fullscreenWanted) {
        if (restyle) {
            if (d.window) OsWindow_SetStyle(d.window, block.windowedStyle | WS_VISIBLE);
            d.fullscreenStyle = false;
            if (!Pending() && !centringSkipped) {
                block.clientWidth = d.restoreWidth;
                block.clientHeight = d.restoreHeight;
            }
        }
        if (!stay && Pending()) {
            d.windowWidth = g_DisplayChange.width;
            d.windowHeight = g_DisplayChange.height;
        }
        ApplyWindowed(stay, centringSkipped);
    } else {
        if (!stay) {
            // The monitor is taken before the restyle: without a display it is the window's own
            // client area, which the borderless window then covers exactly.
            const OsRect monitor = Display_GetMonitorBounds();
            if (d.window) {
                OsWindow_SetStyle(d.window, WS_POPUP | WS_VISIBLE);
                OsWindow_SetRect(d.window, monitor);
            }
            d.fullscreenStyle = true;
            const int32_t width = monitor.right - monitor.left;
            const int32_t height = monitor.bottom - monitor.top;
            block.clientWidth = d.windowWidth = d.displayWidth = width;
            block.clientHeight = d.windowHeight = d.displayHeight = height;
            // Undoes the skip set above for an unchanged size, so that ApplyFullscreen places the
            // borderless window over the monitor again.
            if (block.borderlessFullscreen) d.skipCentring = false;
        }
        ApplyFullscreen(stay);
    }

    // Cleared only now, because Window_FitToMonitor can set it during the windowed path.
    d.skipCentring = false;
    // The ScreenTexture and drawing size follow once the window size is final.
    GR_ScreenTexture_Recreate();
    GR_SetDisplaySize(d.windowWidth, d.windowHeight);
    GR_D3D_Clear(0, 1.0f, 0, 7);
    // Back to -1 for no request. When staying in full screen the request is kept for a later
    // reset.
    if (!stay) g_DisplayChange.width = g_DisplayChange.height = -1;
}

// Surfaces are freed even for a mere change of size, so their contents do not outlive a reset. The
// render states come last, after the new swap chain and the clear.
bool GR_D3D_ResetDisplay() {
    GR_Surface_FreeAll();
    GR_D3D_ApplyWindowResize();
    GR_D3D_Clear(0, 1.0f, 0, 7);
    RenderStateManager::ReapplyAll();
    return true;
}

void GR_D3D_ResizeStep() {
    const SharedRunnerBlock& block = SharedRunnerBlock_Get();
    CWindow* window = g_DisplayDevice.window;
    // Full screen and a switched display wait for the reset; so does the swap chain, which this
    // step never touches.
    if (block.fullscreenWanted || block.displaySwitched || !Pending() || !window) return;
    const OsRect outer = OsWindow_GetRect(window);
    OsRect client = {outer.left, outer.top, outer.left + g_DisplayChange.width,
                     outer.top + g_DisplayChange.height};
    OsWindow_AdjustRect(client, block.windowedStyle);
    OsWindow_SetRect(window, {outer.left, outer.top, outer.left + client.right - client.left,
                              outer.top + client.bottom - client.top});
    GR_SetDisplaySize(g_DisplayChange.width, g_DisplayChange.height);
}

// A countdown of 3 gives two resize steps and then the reset on the third call; at 0 nothing
// happens. The 0 is written after the reset, so a countdown restarted during it is dropped.
void GR_D3D_StepResizeCountdown() {
    if (g_DisplayChange.countdown > 1) {
        GR_D3D_ResizeStep();
        --g_DisplayChange.countdown;
    } else if (g_DisplayChange.countdown == 1) {
        GR_D3D_ResetDisplay();
        g_DisplayChange.countdown = 0;
    }
}
