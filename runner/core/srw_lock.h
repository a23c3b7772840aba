// SRWLock: a one-word lock, used exclusively, that needs no allocation and no set-up call.
// A zero-filled lock is a released lock, so locks in static storage work before any constructor.
#pragma once

#include <atomic>
#include <cstdint>

class SRWLock {
  public:
    constexpr SRWLock() = default;
    SRWLock(const SRWLock&) = delete;
    SRWLock& operator=(const SRWLock&) = delete;

    // Puts a lock in raw storage into the released state.
    void Init() { m_state.store(kFree, std::memory_order_relaxed); }

    void AcquireExclusive() {
        uint32_t expected = kFree;
        if (!m_state.compare_exchange_strong(expected, kHeld, std::memory_order_acquire,
                                             std::memory_order_relaxed))
            AcquireContended();
    }

    void ReleaseExclusive() {
        if (m_state.exchange(kFree, std::memory_order_release) == kHeldWithWaiters)
            m_state.notify_one();
    }

  private:
    static constexpr uint32_t kFree = 0;
    static constexpr uint32_t kHeld = 1;
    static constexpr uint32_t kHeldWithWaiters = 2;

    void AcquireContended();

    std::atomic<uint32_t> m_state{kFree};
};

// Holds an SRWLock exclusively for the life of the scope.
class SRWLockGuard {
  public:
    explicit SRWLockGuard(SRWLock& lock) : m_lock(lock) { m_lock.AcquireExclusive(); }
    ~SRWLockGuard() { m_lock.ReleaseExclusive(); }
    SRWLockGuard(const SRWLockGuard&) = delete;
    SRWLockGuard& operator=(const SRWLockGuard&) = delete;

  private:
    SRWLock& m_lock;
};
