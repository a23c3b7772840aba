// The steady clock and sleep behind vertical-blank waits, and the hooks that replace them.
#include "platform/gpu/vblank_clock.h"

#include "platform/gpu/gpu_testing.h"

#include <chrono>
#include <thread>

namespace {

int64_t SteadyNow() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void RealSleep(int64_t micros) {
    std::this_thread::sleep_for(std::chrono::microseconds(micros));
}

int64_t (*g_now)() = &SteadyNow;
void (*g_sleep)(int64_t) = &RealSleep;

} // namespace

void GpuTest_SetClock(int64_t (*nowMicros)(), void (*sleepMicros)(int64_t)) {
    g_now = nowMicros ? nowMicros : &SteadyNow;
    g_sleep = sleepMicros ? sleepMicros : &RealSleep;
}

int64_t GpuClock_Now() {
    return g_now();
}

void GpuClock_Sleep(int64_t micros) {
    if (micros > 0) g_sleep(micros);
}

int64_t GpuClock_UntilVBlank(int64_t now, int32_t hertz) {
    // Blank k falls at k / hertz seconds, counted exactly so that no period drifts.
    const int64_t rate = hertz > 0 ? hertz : 60;
    const int64_t next = now * rate / 1'000'000 + 1;
    return (next * 1'000'000 + rate - 1) / rate - now;
}
