// The one clock that every wait, pace and time-out of the runner reads. It is the system's
// monotonic clock unless a test installs its own.
#pragma once

#include <cstdint>

class CClock {
  public:
    virtual ~CClock() = default;
    // Microseconds since the clock started; never goes back.
    virtual int64_t Now() = 0;
    // Blocks the calling thread until Now() reaches the deadline.
    virtual void SleepUntil(int64_t deadline) = 0;
    // The longest real time, in microseconds, that a blocking wait ending at the deadline may
    // last before it reads Now() again (0 once the deadline has passed).
    virtual int64_t WaitSlice(int64_t deadline) = 0;
};

// The clock in force.
CClock* Clock_Get();
// Installs a clock for every thread; null puts the system clock back.
void Clock_Set(CClock* clock);
// The system clock: CLOCK_MONOTONIC counted from its first use.
CClock* Clock_System();
