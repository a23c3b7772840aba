// GR_D3D_Present: shows the window at the first present, draws the ScreenTexture onto the
// back buffer, presents with the pacing's sync interval and keeps the refresh rate measured.
#include "runner/gfx/device/present.h"

#include "platform/window/window.h"

#include "runner/core/threads/timing.h"
#include "runner/gfx/device/device_textures.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/device/frame_recorder.h"
#include "runner/gfx/device/gpu_check.h"
#include "runner/lib/system/shared_runner_block.h"
#include "runner/run/frame/frame_tick.h"
#include "runner/run/window/message_pump.h"
#include "runner/run/window/window_proc.h"

#include <algorithm>

namespace {

// Ends a frame: the window is shown if this is the first one, the blit is drawn, the recorder
// decides whether the frame is a repeat, and the pacing picks a sync interval. A frame that is not
// a repeat is then presented, and its result may rebuild the device or the swap chain. The refresh
// rate is updated last, whether or not anything was presented.
constexpr int32_t kShowRounds = 10;
constexpr int64_t kInvalidCallPause = 1000000;

void ShowWindowAtFirstPresent() {
    DisplayDevice& d = g_DisplayDevice;
    const int32_t rounds = (d.optionFlags & DISPLAY_FLAG_SHOW_ONCE) ? 1 : kShowRounds;
    for (int32_t i = 0; i < rounds; ++i) {
        // Messages are pumped after each show, so the window handles what one round caused before
        // the next begins.
        if (d.window) OsWindow_Show(d.window, true);
        Runner_PumpMessages();
    }
    d.firstFrame = false;
}

uint32_t SyncInterval() {
    DisplayDevice& d = g_DisplayDevice;
    if (g_TimingMethod == TIMING_METHOD_VBLANK && !d.pacing.vblankFallback) {
        const int64_t start = Timing_Time();
        const bool ok = GR_D3D_WaitForFrame();
        d.pacing.presentWait = Timing_Time() - start;
        // The wait above has already paced the frame, so the present need not sync again when
        // g_SwapInterval is 0. A failed wait falls back to interval 1.
        return ok && g_SwapInterval == 0 ? 0 : 1;
    }
    return d.vsync && !SharedRunnerBlock_Get().noVSync ? 1 : 0;
}

void HandlePresentResult(GpuResult result) {
    DisplayDevice& d = g_DisplayDevice;
    if (result == GPU_ERROR_DEVICE_REMOVED || result == GPU_ERROR_DEVICE_RESET) {
        GR_D3D_RecreateDevice();
    } else if (result == GPU_ERROR_INVALID_CALL) {
        // Without focus an invalid call is passed over in silence and nothing is rebuilt. With
        // focus the swap chain comes first, then the ScreenTexture, then a pause before the next
        // try.
        if (SharedRunnerBlock_Get().focus) {
            GR_D3D_CreateSwapChain(d.window, d.backBufferWidth, d.backBufferHeight, d.optionFlags);
            GR_ScreenTexture_Recreate();
            Timing_Sleep(kInvalidCallPause, false);
        }
    } else {
        GR_CHECK(result, "");
    }
}

void UpdateRefreshRate() {
    DisplayDevice& d = g_DisplayDevice;
    FramePacing& p = d.pacing;
    OsDisplay display;
    const int32_t monitor = d.window ? OsWindow_GetDisplayIndex(d.window) : 0;
    const int32_t frequency = OsDisplay_Get(monitor, display) ? display.refreshRate : 0;
    p.measuredRate =
        Present_MeasureRefreshRate(p.measuredRate, p.compositorRate, float(frequency), frequency);
    // Waits measured on one monitor say nothing about another, so a move clears them and gives
    // vblank timing a new chance.
    if (monitor != p.lastMonitor) {
        p.lastMonitor = monitor;
        p.vblankFallback = false;
        p.readIndex = p.writeIndex = p.longWaits = 0;
    }
    g_DisplayRefreshRate = p.measuredRate;
    g_VBlankCountingUnusable = p.vblankFallback;
}

} // namespace

float Present_MeasureRefreshRate(float measured, float& compositorRate, float compositorNow,
                                 int32_t modeFrequency) {
    if (compositorNow > 0) compositorRate = measured = compositorNow;
    if (modeFrequency != 0) {
        const float f = float(modeFrequency);
        // Dividing the larger by the smaller makes the 1% test work both ways. With a compositor
        // at 60 and a mode of 144 the ratio is 2.4, so 144 is taken, then the cap below brings it
        // back to 60; a mode of 30 stays 30.
        if (std::max(f, measured) / std::min(f, measured) > 1.01f) measured = f;
    }
    if (compositorRate <= measured) measured = compositorRate;
    return measured;
}

bool GR_D3D_Present() {
    DisplayDevice& d = g_DisplayDevice;
    if (d.firstFrame) ShowWindowAtFirstPresent();
    if (d.presentCount == 1) ++SharedRunnerBlock_Get().presentedCount;
    // The blit must come before EndFrame, so that its commands count as part of the frame being
    // compared.
    GR_D3D_PresentBlit();
    // A frame that repeats the last one left the window showing its picture already.
    const bool repeated = d.recorder && d.recorder->EndFrame();
    // Only the vblank path of SyncInterval sets this again, so otherwise no old wait is carried
    // over.
    d.pacing.presentWait = 0;
    if (g_DisplayChange.countdown != 1 && d.swapChain) {
        // The pacing waits for a repeated frame too.
        const uint32_t interval = SyncInterval();
        if (!repeated) {
            const GpuResult result = d.swapChain->Present(interval, 0);
            ++d.presentCount;
            HandlePresentResult(result);
        }
    }
    UpdateRefreshRate();
    return true;
}
