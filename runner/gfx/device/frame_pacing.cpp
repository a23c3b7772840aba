// GR_D3D_WaitForFrame: sleeps until shortly before the frame is due, lets background work use
// that time, then waits for the display's vertical blank; gives vertical-blank timing up when
// the waits cannot be made or run long.
#include "runner/core/system/console.h"
#include "runner/core/threads/timing.h"
#include "runner/gfx/device/display_device.h"
#include "runner/run/frame/frame_tick.h"
#include "runner/run/window/window_proc.h"

#include <algorithm>

namespace {

// Paces frames in microseconds against g_TargetFrameRate. GR_D3D_WaitForFrame spends the spare
// time on background work and sleep, then WaitForVBlank waits for the blank and samples how long
// that took. Stamps, drift and the sample ring live in g_DisplayDevice.pacing and carry over
// between calls. The result is true only when pacing is off, the swap interval is zero or less, or
// the frame is already due.
constexpr int64_t kWakeEarly = 1500;
constexpr float kLongestSleep = 1000000.0f;
constexpr float kLongWait = 1.1f;
constexpr int32_t kLongWaitLimit = 10;

void GiveUpVBlank(const char* reason) {
    FramePacing& p = g_DisplayDevice.pacing;
    RunnerConsole->Output("%s", reason);
    p.vblankFallback = true;
    // Equal indices mean an empty ring, so the count of long waits has to return to zero with
    // them.
    p.readIndex = p.writeIndex = p.longWaits = 0;
    g_VBlankCountingUnusable = true;
}

// One timed vertical-blank wait, sampled into the ring of the last 60.
void WaitForVBlank(float displayPeriod) {
    DisplayDevice& d = g_DisplayDevice;
    FramePacing& p = d.pacing;
    CGpuOutput* output = nullptr;
    if (!d.swapChain || Gpu_Failed(d.swapChain->GetContainingOutput(&output)) || !output) {
        GiveUpVBlank("Vsync timing not supported in this output configuration - reverting to "
                     "sleep-based timing\n");
        return;
    }
    const int64_t start = Timing_Time();
    output->WaitForVBlank();
    const int64_t wait = Timing_Time() - start;
    const float limit = kLongWait * displayPeriod;
    const int32_t next = (p.writeIndex + 1) % VBLANK_SAMPLE_COUNT;
    // The ring is full when the next slot is the read slot, so it holds one sample fewer than its
    // size. The oldest leaves, and its share of longWaits with it.
    if (next == p.readIndex) {
        if (float(p.samples[p.readIndex]) > limit) --p.longWaits;
        p.readIndex = (p.readIndex + 1) % VBLANK_SAMPLE_COUNT;
    }
    p.samples[p.writeIndex] = wait;
    if (float(wait) > limit) ++p.longWaits;
    p.writeIndex = next;
    // Has to follow the writeIndex update, which would otherwise undo the reset. At 60 Hz a wait
    // counts as long above about 18333.
    if (p.longWaits == kLongWaitLimit)
        GiveUpVBlank("Vsync wait times out of bounds - reverting to sleep based timing\n");
    output->Release();
}

} // namespace

bool GR_D3D_WaitForFrame() {
    if (g_TimingMethod == TIMING_METHOD_NONE) return true;
    FramePacing& p = g_DisplayDevice.pacing;
    p.previousStamp = p.lastStamp;
    const int64_t now = Timing_Time();
    if (p.lastStamp == -1) p.lastStamp = now;
    const int32_t rate = g_TargetFrameRate > 0 ? g_TargetFrameRate : 60;
    const int64_t period = 1000000 / rate;
    const float displayPeriod = 1000000.0f / p.measuredRate;

    bool result = false;
    if (g_DisplayChange.countdown == 1) {
        result = false;
    } else if (g_SwapInterval <= 0 || now - p.lastStamp - p.drift >= period) {
        result = true;
    } else {
        const float sleep =
            float(period) - float(kWakeEarly) - float(now - p.lastStamp) + float(p.drift);
        // Too little time left gives 0: with period 16666, 16000 elapsed and no drift the sum is
        // -834, so the wait for the blank follows without sleep.
        const int64_t budget = int64_t(std::clamp(sleep, 0.0f, kLongestSleep));
        Timing_Sleep(Run_RunBackgroundWork(budget), true);
        WaitForVBlank(displayPeriod);
    }

    const int64_t end = Timing_Time();
    p.lastStamp = end;
    if (p.previousStamp != -1) {
        const int64_t bound = int64_t(displayPeriod);
        // Carries the error into the next frame: due at 116666 but ended at 117000 gives -334,
        // making the next one due 334 sooner. The clamp keeps a long stall from being made up by a
        // burst of early frames.
        p.drift = std::clamp(p.previousStamp + p.drift + period - end, -bound, bound);
    }
    return result;
}
