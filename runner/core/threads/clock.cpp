// The system clock on CLOCK_MONOTONIC, and the switch that lets tests replace it.
#include "runner/core/threads/clock.h"

#include <atomic>
#include <cerrno>
#include <ctime>

namespace {

// Supplies the runner's time in microseconds. The system clock counts from its own construction,
// so deadlines share the scale of Now(), and SleepUntil adds the base back. Clock_Get prefers an
// installed clock.
int64_t MonotonicMicroseconds() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

class SystemClock final : public CClock {
  public:
    int64_t Now() override { return MonotonicMicroseconds() - m_base; }

    void SleepUntil(int64_t deadline) override {
        int64_t at = m_base + deadline;
        if (at < 0) return;
        timespec ts{static_cast<time_t>(at / 1000000), static_cast<long>(at % 1000000) * 1000};
        // The deadline is absolute, so restarting after a signal does not lengthen the sleep.
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
        }
    }

    int64_t WaitSlice(int64_t deadline) override {
        int64_t left = deadline - Now();
        return left > 0 ? left : 0;
    }

  private:
    const int64_t m_base = MonotonicMicroseconds();
};

// Not owned. Release and acquire let a thread that sees the pointer also see the clock's prepared
// contents.
std::atomic<CClock*> g_installed{nullptr};

} // namespace

CClock* Clock_System() {
    static SystemClock clock;
    return &clock;
}

CClock* Clock_Get() {
    CClock* c = g_installed.load(std::memory_order_acquire);
    return c ? c : Clock_System();
}

void Clock_Set(CClock* clock) {
    g_installed.store(clock, std::memory_order_release);
}
