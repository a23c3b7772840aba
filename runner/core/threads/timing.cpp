// Timing_Time and the precise sleep, both on the clock in force.
#include "runner/core/threads/timing.h"

#include "runner/core/threads/clock.h"

#include <ctime>

namespace {

// In microseconds, so 3 seconds.
constexpr int64_t kLongestSleep = 3000000;

int64_t g_startCounter = 0;
void (*g_spinPump)() = nullptr;

} // namespace

int32_t g_SleepMargin = 10;
bool g_SleepSpinOnly = false;

void Timing_Init() {
    Clock_System();
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    g_startCounter = int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

int64_t Timing_StartCounter() {
    return g_startCounter;
}

int64_t Timing_Time() {
    return Clock_Get()->Now();
}

void Timing_SleepPrecise(int64_t microseconds, bool spin) {
    if (microseconds <= 0) return;
    // A longer request is cut, not refused, so a caller that needs more must call again.
    if (microseconds > kLongestSleep) microseconds = kLongestSleep;
    CClock* clock = Clock_Get();
    if (!spin) {
        clock->SleepUntil(clock->Now() + microseconds);
        return;
    }
    const int64_t start = clock->Now();
    const int64_t end = start + microseconds;
    // With the margin at 10, a request of 16000 gives 6 ms of timer sleep and about 10 ms of
    // spinning; 10500 gives 0, so all of it is spun.
    const int64_t coarseMs = (microseconds - int64_t(g_SleepMargin) * 1000) / 1000;
    if (coarseMs > 0 && !g_SleepSpinOnly) clock->SleepUntil(start + coarseMs * 1000);
    // The pump runs at least once, even when the sleep has already overrun, and a slow pump call
    // delays the return past the end.
    for (;;) {
        if (g_spinPump) g_spinPump();
        int64_t now = clock->Now();
        if (now >= end || now < start) return;
    }
}

void Timing_SetSpinPump(void (*pump)()) {
    g_spinPump = pump;
}

void Timing_Sleep(int64_t microseconds, bool spin) {
    Timing_SleepPrecise(microseconds, spin);
}
