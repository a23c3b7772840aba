// SRWLock: zero-initialised in static storage, mutual exclusion under contention, and waiters
// that went to sleep behind a long hold get the lock.
#include "runner/core/threads/srw_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <type_traits>
#include <vector>

namespace {

static_assert(std::is_trivially_destructible_v<SRWLock>);
constinit SRWLock g_lock;

TEST(SRWLock, ExcludesOtherThreads) {
    constexpr int kThreads = 4;
    constexpr int kIncrements = 200000;
    int64_t counter = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&] {
            for (int n = 0; n < kIncrements; ++n) {
                SRWLockGuard guard(g_lock);
                ++counter;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(counter, int64_t{kThreads} * kIncrements);
}

// Each hold outlasts a waiter's spin, so the others go to sleep while it lasts. A waiter that
// never wakes fails the test within half a minute: the threads share their state with the test
// by a shared pointer and are let go.
TEST(SRWLock, WaitersThatSleepGetTheLock) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 20;
    constexpr int kYieldsHeld = 200;
    struct Shared {
        SRWLock lock;
        int holders = 0;
        int rounds = 0;
        bool overlapped = false;
        std::atomic<int> finished{0};
    };
    const auto shared = std::make_shared<Shared>();
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([shared] {
            for (int n = 0; n < kRounds; ++n) {
                SRWLockGuard guard(shared->lock);
                shared->overlapped |= ++shared->holders != 1;
                for (int y = 0; y < kYieldsHeld; ++y)
                    std::this_thread::yield();
                --shared->holders;
                ++shared->rounds;
            }
            shared->finished.fetch_add(1);
        });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (shared->finished.load() < kThreads && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const bool finished = shared->finished.load() == kThreads;
    for (std::thread& thread : threads)
        if (finished)
            thread.join();
        else
            thread.detach();
    ASSERT_TRUE(finished) << "a waiter never got the lock";
    EXPECT_FALSE(shared->overlapped);
    EXPECT_EQ(shared->rounds, kThreads * kRounds);
}

TEST(SRWLock, InitReleases) {
    SRWLock lock;
    lock.AcquireExclusive();
    lock.Init();
    SRWLockGuard guard(lock);
}

} // namespace
