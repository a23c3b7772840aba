// A clock that tests move by hand: sleeping on it jumps time to the deadline at once, and
// each reading can step time forward so that spins end without real waiting.
#pragma once

#include "runner/core/threads/clock.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

class ManualClock final : public CClock {
  public:
    explicit ManualClock(int64_t start = 0, int64_t stepPerRead = 0)
        : m_now(start), m_step(stepPerRead) {}

    int64_t Now() override { return m_now.fetch_add(m_step); }

    void SleepUntil(int64_t deadline) override {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_deadlines.push_back(deadline);
        }
        int64_t now = m_now.load();
        while (now < deadline && !m_now.compare_exchange_weak(now, deadline)) {
        }
    }

    // Timed waits re-read the clock every 100 real microseconds.
    int64_t WaitSlice(int64_t deadline) override { return m_now.load() < deadline ? 100 : 0; }

    void Advance(int64_t microseconds) { m_now.fetch_add(microseconds); }
    void Set(int64_t now) { m_now.store(now); }
    int64_t Peek() const { return m_now.load(); }

    // The deadline of every SleepUntil so far.
    std::vector<int64_t> Deadlines() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_deadlines;
    }

  private:
    std::atomic<int64_t> m_now;
    const int64_t m_step;
    std::mutex m_lock;
    std::vector<int64_t> m_deadlines;
};

// Installs a clock for the scope of a test.
class ScopedClock {
  public:
    explicit ScopedClock(CClock* clock) { Clock_Set(clock); }
    ~ScopedClock() { Clock_Set(nullptr); }
};
