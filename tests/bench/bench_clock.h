// The clocks the benchmarks read, in milliseconds: the process's CPU time (all its threads,
// the software renderer's included), the calling thread's CPU time, and the wall clock.
#pragma once

#include <ctime>

inline double Bench_ClockMs(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}
inline double Bench_ProcessCpuMs() {
    return Bench_ClockMs(CLOCK_PROCESS_CPUTIME_ID);
}
inline double Bench_ThreadCpuMs() {
    return Bench_ClockMs(CLOCK_THREAD_CPUTIME_ID);
}
inline double Bench_WallMs() {
    return Bench_ClockMs(CLOCK_MONOTONIC);
}
