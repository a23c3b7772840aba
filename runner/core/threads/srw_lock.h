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
    void Init() { m_held.store(0, std::memory_order_relaxed); }

    void AcquireExclusive() {
        if (m_held.exchange(1, std::memory_order_acquire) != 0) AcquireContended();
    }

    // A plain store: waiters look for themselves (AcquireContended), so no one needs waking.
    void ReleaseExclusive() { m_held.store(0, std::memory_order_release); }

  private:
    void AcquireContended();

    // 1 while held.
    std::atomic<uint32_t> m_held{0};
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
