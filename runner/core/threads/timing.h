// The runner's microsecond clock and its precise sleep.
#pragma once

#include <cstdint>

// The margin, in milliseconds, that a spinning sleep leaves to the spin (default 10).
extern int32_t g_SleepMargin;
// When set, a spinning sleep spins the whole time (off by default).
extern bool g_SleepSpinOnly;

// Starts the clock; time 0 is the first use of the clock.
void Timing_Init();
// Microseconds since start.
int64_t Timing_Time();
// The raw counter reading (monotonic nanoseconds) taken by Timing_Init; 0 before it.
int64_t Timing_StartCounter();
// Sleeps for up to 3 s. With spin, the timer sleeps down to the sleep margin and the rest is
// spun on the clock, which ends early if the clock steps back; each pass of the spin first
// pumps the message queue.
void Timing_SleepPrecise(int64_t microseconds, bool spin);
void Timing_Sleep(int64_t microseconds, bool spin);
// The message pump each pass of a spinning sleep calls (the main thread's, set at start-up; it
// does nothing on other threads); null for none.
void Timing_SetSpinPump(void (*pump)());
