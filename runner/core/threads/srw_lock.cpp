// SRWLock's slow path: a short spin with growing pauses, then short sleeps of growing length,
// looking at the lock after each. A release wakes no one, so it costs a single store; a waiter
// behind a long hold is late by at most one sleep.
#include "runner/core/threads/srw_lock.h"

#include <algorithm>
#include <ctime>

namespace {

// About 200 pauses, a few microseconds: enough for any hold of a free-list lock whose holder
// keeps its processor.
constexpr int kSpinRounds = 8;
constexpr int kMaxPauses = 64;
constexpr long kFirstSleepNs = 10000;
constexpr long kMaxSleepNs = 250000;

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

} // namespace

void SRWLock::AcquireContended() {
    auto tryTake = [this] {
        return m_held.load(std::memory_order_relaxed) == 0 &&
               m_held.exchange(1, std::memory_order_acquire) == 0;
    };
    // Waiters that pause, and then sleep, leave the lock's cache line to the holder, which
    // may take the lock again and again meanwhile.
    for (int round = 0, pauses = 1; round < kSpinRounds;
         ++round, pauses = std::min(2 * pauses, kMaxPauses)) {
        for (int i = 0; i < pauses; ++i)
            CpuRelax();
        if (tryTake()) return;
    }
    for (long sleepNs = kFirstSleepNs;; sleepNs = std::min(2 * sleepNs, kMaxSleepNs)) {
        timespec sleep{0, sleepNs};
        clock_nanosleep(CLOCK_MONOTONIC, 0, &sleep, nullptr);
        if (tryTake()) return;
    }
}
