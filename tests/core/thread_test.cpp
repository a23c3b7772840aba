// CThread: start and exit, priorities, the recursion-tolerant wait, signals, stop requests,
// and bounded stress runs that end by themselves. Timed waits run on a manual clock.
#include "runner/core/threads/thread.h"

#include "manual_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <mutex>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Runs a scenario and ends the process if it has not finished after a minute: a lost wake-up
// would otherwise hang the whole test run.
void RunBounded(const std::function<void()>& scenario) {
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    std::thread runner([&] {
        scenario();
        std::lock_guard<std::mutex> guard(lock);
        done = true;
        finished.notify_one();
    });
    std::unique_lock<std::mutex> guard(lock);
    if (!finished.wait_for(guard, std::chrono::seconds(60), [&] { return done; })) {
        std::fprintf(stderr, "scenario hung: %s\n",
                     testing::UnitTest::GetInstance()->current_test_info()->name());
        std::_Exit(1);
    }
    guard.unlock();
    runner.join();
}

void SpinUntil(const std::atomic<bool>& flag) {
    while (!flag.load())
        std::this_thread::yield();
}

TEST(Thread, RunsTheFunctionWithTheUserObjectOrItself) {
    static std::atomic<void*> seen;
    auto store = [](void* argument) -> int64_t {
        seen = argument;
        return 0;
    };
    int user = 7;
    for (bool passSelf : {false, true}) {
        CThread thread(passSelf);
        EXPECT_EQ(thread.WaitForExit(), -1);
        ASSERT_TRUE(thread.Start(store, &user, "Test Thread", 1));
        EXPECT_EQ(thread.WaitForExit(), 0);
        EXPECT_FALSE(thread.IsRunning());
        EXPECT_EQ(seen.load(), passSelf ? static_cast<void*>(&thread) : &user);
        EXPECT_EQ(thread.WaitForExit(), 0);
    }
}

TEST(Thread, RunningLastsUntilTheFunctionReturns) {
    static std::atomic<bool> release;
    release = false;
    CThread thread;
    ASSERT_TRUE(thread.Start(
        [](void*) -> int64_t {
            SpinUntil(release);
            return 0;
        },
        nullptr, "Test Thread", 1));
    EXPECT_TRUE(thread.IsRunning());
    release = true;
    thread.WaitForExit();
    EXPECT_FALSE(thread.IsRunning());
}

TEST(Thread, PriorityKinds) {
    // Kind 0 lowers the thread below the process, as far as the lowest priority (nice 19, where a
    // suite run under nice may start); 1 and unknown kinds keep the default.
    const int base = getpriority(PRIO_PROCESS, 0);
    constexpr int kLowest = 19;
    static int seen;
    auto read = [](void*) -> int64_t {
        seen = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
        return 0;
    };
    const std::pair<int, int> cases[] = {
        {0, std::min(base + 5, kLowest)}, {1, base}, {3, base}, {-1, base}};
    for (auto [kind, expected] : cases) {
        CThread thread;
        ASSERT_TRUE(thread.Start(read, nullptr, "Test Thread", kind));
        thread.WaitForExit();
        EXPECT_EQ(seen, expected) << "kind " << kind;
    }
}

TEST(Thread, ShortTimeoutsAreWholeMilliseconds) {
    ManualClock clock(5000);
    ScopedClock use(&clock);
    CThread thread;
    // 999 us is 0 ms: no signal can come, so the wait times out without the clock moving.
    EXPECT_EQ(thread.Wait(999), 1);
    EXPECT_EQ(thread.Wait(0), 1);
    EXPECT_EQ(clock.Peek(), 5000);
}

TEST(Thread, ASignalSentWhileNotWaitingIsNotRemembered) {
    ManualClock clock;
    ScopedClock use(&clock);
    CThread thread;
    thread.Signal();
    EXPECT_EQ(thread.Wait(0), 1);
}

// A thread holds its lock (`levels` times), announces that, and waits; the test then takes
// the lock, which is only possible once the waiter has given up every level, and signals.
struct Waiter {
    CThread thread;
    int levels = 1;
    int64_t timeout = -1;
    std::atomic<bool> ready{false};
    std::atomic<bool> returned{false};
    int result = -2;
    int64_t returnedAt = -1;

    static int64_t Body(void* argument) {
        auto* w = static_cast<Waiter*>(argument);
        for (int i = 0; i < w->levels; ++i)
            w->thread.Lock();
        w->ready = true;
        w->result = w->thread.Wait(w->timeout);
        w->returnedAt = Clock_Get()->Now();
        w->returned = true;
        return 0;
    }
    void Start() {
        ASSERT_TRUE(thread.Start(Body, this, "Waiter", 1));
        SpinUntil(ready);
    }
};

TEST(Thread, WaitWithoutLimitIgnoresTheClock) {
    RunBounded([] {
        ManualClock clock;
        ScopedClock use(&clock);
        Waiter w;
        w.timeout = -5;
        w.Start();
        clock.Advance(3600LL * 1000000);
        w.thread.Lock();
        EXPECT_FALSE(w.returned.load());
        w.thread.Signal();
        w.thread.Unlock();
        w.thread.WaitForExit();
        EXPECT_EQ(w.result, 0);
    });
}

TEST(Thread, TimedWaitEndsWhenTheClockPassesTheLimit) {
    RunBounded([] {
        ManualClock clock(1000);
        ScopedClock use(&clock);
        Waiter w;
        w.timeout = 5999; // 5 ms
        w.Start();
        w.thread.Lock();
        w.thread.Unlock();
        clock.Advance(4999);
        clock.Advance(1);
        w.thread.WaitForExit();
        EXPECT_EQ(w.result, 1);
        EXPECT_GE(w.returnedAt, 6000);
    });
}

TEST(Thread, TimedWaitReturnsZeroWhenSignalled) {
    RunBounded([] {
        ManualClock clock;
        ScopedClock use(&clock);
        Waiter w;
        w.timeout = 10000000;
        w.Start();
        w.thread.Lock();
        w.thread.Signal();
        w.thread.Unlock();
        w.thread.WaitForExit();
        EXPECT_EQ(w.result, 0);
        EXPECT_EQ(w.returnedAt, 0);
    });
}

TEST(Thread, WaitGivesUpNestedHoldsAndReturnsHoldingNone) {
    RunBounded([] {
        for (int levels : {1, 2, 3}) {
            Waiter w;
            w.levels = levels;
            w.Start();
            w.thread.Lock(); // blocks unless every level was given up
            w.thread.Signal();
            w.thread.Unlock();
            SpinUntil(w.returned);
            // The waiter is still alive and holds nothing now.
            w.thread.Lock();
            w.thread.Unlock();
            w.thread.WaitForExit();
            EXPECT_EQ(w.result, 0) << levels;
        }
    });
}

// A consumer thread that tests for work under its lock before it waits; the producer queues
// under the same lock and signals. A lost wake-up would hang the run.
struct Consumer {
    CThread thread;
    std::deque<int> queue;
    int64_t sum = 0;
    int taken = 0;
    int64_t timeout = -1;

    static int64_t Body(void* argument) {
        auto* c = static_cast<Consumer*>(argument);
        for (;;) {
            c->thread.Lock();
            if (!c->queue.empty()) {
                int item = c->queue.front();
                c->queue.pop_front();
                c->thread.Unlock();
                c->sum += item;
                ++c->taken;
            } else if (c->thread.IsStopRequested()) {
                c->thread.Unlock();
                return 0;
            } else {
                c->thread.Wait(c->timeout);
            }
        }
    }
};

TEST(ThreadStress, ProducerAndConsumerLoseNoSignal) {
    RunBounded([] {
        for (int64_t timeout : {-1LL, 2000LL}) {
            Consumer c;
            c.timeout = timeout;
            ASSERT_TRUE(c.thread.Start(Consumer::Body, &c, "Consumer", 1));
            const int items = 50000;
            for (int i = 1; i <= items; ++i) {
                c.thread.Lock();
                c.queue.push_back(i);
                c.thread.Unlock();
                c.thread.Signal();
                if (i % 1000 == 0) std::this_thread::yield();
            }
            c.thread.RequestStop();
            EXPECT_TRUE(c.thread.IsStopRequested());
            EXPECT_EQ(c.thread.WaitForExit(), 0);
            EXPECT_EQ(c.taken, items);
            EXPECT_EQ(c.sum, int64_t(items) * (items + 1) / 2);
        }
    });
}

// Four threads pass one token round a ring; each sleeps on its own condition until its turn.
TEST(ThreadStress, TokenRingOfFourThreads) {
    RunBounded([] {
        constexpr int kThreads = 4;
        constexpr int kPasses = 8000;
        struct Ring {
            CThread threads[kThreads];
            std::atomic<int> holder{0};
            std::atomic<int> passes{0};
            int visits[kThreads] = {};
        };
        static Ring* ring;
        Ring r;
        ring = &r;
        static std::atomic<int> nextIndex;
        nextIndex = 0;
        auto body = [](void*) -> int64_t {
            int me = nextIndex.fetch_add(1);
            CThread& self = ring->threads[me];
            for (;;) {
                self.Lock();
                if (ring->passes.load() >= kPasses) {
                    self.Unlock();
                    return 0;
                }
                if (ring->holder.load() == me) {
                    ++ring->visits[me];
                    int next = (me + 1) % kThreads;
                    ring->holder = next;
                    ring->passes.fetch_add(1);
                    self.Unlock();
                    ring->threads[next].Signal();
                } else {
                    self.Wait(-1);
                }
            }
        };
        for (auto& t : r.threads)
            ASSERT_TRUE(t.Start(body, nullptr, "Ring", 1));
        // After the last pass the others still sleep: wake them so that they leave.
        while (r.passes.load() < kPasses)
            std::this_thread::yield();
        for (auto& t : r.threads)
            t.Signal();
        for (auto& t : r.threads)
            EXPECT_EQ(t.WaitForExit(), 0);
        int total = 0;
        for (int v : r.visits) {
            EXPECT_GE(v, kPasses / kThreads - 1);
            total += v;
        }
        EXPECT_EQ(total, kPasses);
    });
}

TEST(Thread, HardwareConcurrency) {
    int n = Thread_HardwareConcurrency();
    EXPECT_GE(n, 1);
    unsigned reported = std::thread::hardware_concurrency();
    if (reported > 0) {
        EXPECT_EQ(n, static_cast<int>(reported));
    }
}

} // namespace
