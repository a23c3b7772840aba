// SRWLock's slow path: a short spin, then sleeping on the lock word until a release wakes us.
#include "runner/core/srw_lock.h"

namespace {

constexpr int kSpinCount = 64;

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

} // namespace

void SRWLock::AcquireContended() {
    for (int spin = 0; spin < kSpinCount; ++spin) {
        uint32_t expected = kFree;
        if (m_state.load(std::memory_order_relaxed) == kFree &&
            m_state.compare_exchange_weak(expected, kHeld, std::memory_order_acquire,
                                          std::memory_order_relaxed))
            return;
        CpuRelax();
    }
    // Marking the word "held with waiters" makes the holder's release wake one sleeper; a
    // thread that gets the lock this way keeps the mark, since others may still sleep.
    while (m_state.exchange(kHeldWithWaiters, std::memory_order_acquire) != kFree)
        m_state.wait(kHeldWithWaiters, std::memory_order_relaxed);
}
