// SRWLock's slow path: spinning with growing pauses, then sleeping on the lock word until a
// release wakes us.
#include "runner/core/srw_lock.h"

#include <linux/futex.h>
#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>

namespace {

// About 4,000 pauses in all, some 0.1 ms: sleeping costs system calls on both sides, so a
// waiter sleeps only when its holder has plainly lost its processor.
constexpr int kSpinRounds = 64;
constexpr int kMaxPauses = 64;
// Where the process-wide barrier is missing, a sleeper wakes this often to look for itself.
constexpr timespec kBarrierlessSleep{0, 1000000};

enum BarrierState { kBarrierUnknown, kBarrierReady, kBarrierMissing };
constinit std::atomic<int> g_barrierState{kBarrierUnknown};

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Makes every running thread of the process pass a full memory barrier; false when the
// system cannot.
bool ProcessBarrier() {
    int state = g_barrierState.load(std::memory_order_relaxed);
    if (state == kBarrierUnknown) {
        state = syscall(SYS_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0
                    ? kBarrierReady
                    : kBarrierMissing;
        g_barrierState.store(state, std::memory_order_relaxed);
    }
    return state == kBarrierReady &&
           syscall(SYS_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0) == 0;
}

uint32_t* Word(std::atomic<uint32_t>& word) {
    return reinterpret_cast<uint32_t*>(&word);
}

} // namespace

void SRWLock::AcquireContended() {
    // Growing pauses leave the lock's cache line to the holder, which may take the lock again.
    for (int round = 0, pauses = 1; round < kSpinRounds;
         ++round, pauses = std::min(2 * pauses, kMaxPauses)) {
        for (int i = 0; i < pauses; ++i)
            CpuRelax();
        if (m_held.load(std::memory_order_relaxed) == 0 &&
            m_held.exchange(1, std::memory_order_acquire) == 0)
            return;
    }
    // A release stores the lock word and then reads the sleeper count with no fence between,
    // so its read may pass its store. After counting itself, a sleeper runs a barrier on every
    // thread of the process: each release has then either reached memory, where the exchange
    // below sees it, or not yet read the count, and will see this sleeper and wake it.
    m_sleepers.fetch_add(1);
    const timespec* timeout = ProcessBarrier() ? nullptr : &kBarrierlessSleep;
    while (m_held.exchange(1, std::memory_order_acquire) != 0)
        syscall(SYS_futex, Word(m_held), FUTEX_WAIT_PRIVATE, 1, timeout, nullptr, 0);
    m_sleepers.fetch_sub(1);
}

void SRWLock::WakeOne() {
    syscall(SYS_futex, Word(m_held), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}
