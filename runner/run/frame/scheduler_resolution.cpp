// Scheduler resolution. The system timer here sleeps to the microsecond whatever the period,
// so setting a period always succeeds and only the bookkeeping remains.
#include "runner/run/frame/scheduler_resolution.h"

#include "runner/core/system/console.h"
#include "runner/core/threads/timing.h"

namespace {

constexpr TimerCaps kCaps = {1, 1000000};

TimerCaps g_caps = kCaps;
bool g_set = false;
uint32_t g_period = 0;
int32_t g_savedSleepMargin = 0;

} // namespace

TimerCaps SchedulerResolution_ReadCaps() {
    g_caps = kCaps;
    return g_caps;
}

void SchedulerResolution_Set(int32_t period) {
    if (g_set) {
        RunnerConsole->Output("Unsetting previous scheduler resolution of %d\n", int32_t(g_period));
        g_set = false;
        g_SleepMargin = g_savedSleepMargin;
    }
    if (period <= 0) return;
    uint32_t clamped = uint32_t(period);
    if (clamped < g_caps.minimumPeriod) clamped = g_caps.minimumPeriod;
    if (clamped > g_caps.maximumPeriod) clamped = g_caps.maximumPeriod;
    g_period = clamped;
    g_set = true;
    RunnerConsole->Output("Setting scheduler resolution to %d\n", int32_t(g_period));
    g_savedSleepMargin = g_SleepMargin;
    if (g_period < uint32_t(g_SleepMargin)) g_SleepMargin = int32_t(g_period);
}

uint32_t SchedulerResolution_Get() {
    return g_set ? g_period : 0;
}
