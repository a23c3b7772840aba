// The frame timer of timer-driven frames: a due time on the runner's clock, armed one frame
// period ahead and run from the main loop's wait.
#include "runner/run/frame/frame_timer.h"

#include "platform/window/window.h"
#include "runner/core/system/console.h"
#include "runner/core/threads/timing.h"
#include "runner/core/values/double_saturate.h"
#include "runner/run/frame/frame_tick.h"

#include <algorithm>

namespace {

constexpr int64_t kLongestWait = 33000;
constexpr int64_t kNotArmed = -1;

bool g_timerDriven = false;
// When the armed timer expires, in microseconds of the runner's clock.
int64_t g_due = kNotArmed;

// One frame period of the frame clock; a rate below 1 frame per second arms one second.
int64_t FramePeriod() {
    const int32_t rate = Double_SaturateInt32(g_FrameClock.GetFPS());
    return 1000000 / std::max(rate, 1);
}

} // namespace

void Run_SetMouseHookMode(bool on) {
    if (on == g_timerDriven) return;
    g_timerDriven = on;
    g_FrameSleepEnabled = !on;
    g_due = kNotArmed;
    if (!on) return;
    // The window layer hands the window its mouse input itself; no hook on the desktop is needed.
    StartupConsole->Output("#######!!!!!####### Hooking Mouse Input\n");
    Run_ArmFrameTimer();
}

bool Run_TimerDriven() {
    return g_timerDriven;
}

void Run_ArmFrameTimer() {
    if (g_timerDriven) g_due = Timing_Time() + FramePeriod();
}

void Run_TimerCallback() {
    g_due = kNotArmed;
    Run_FrameTick();
    Run_ArmFrameTimer();
}

void Run_WaitForFrameTimer() {
    const int64_t left = g_due == kNotArmed ? kLongestWait : g_due - Timing_Time();
    if (left > 0) OsMessage_Wait(std::min(left, kLongestWait));
    if (g_due != kNotArmed && Timing_Time() >= g_due) Run_TimerCallback();
}
