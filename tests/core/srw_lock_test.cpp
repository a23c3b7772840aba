// SRWLock: zero-initialised in static storage, mutual exclusion under contention, and waiters
// that went to sleep behind a long hold get the lock.
#include "runner/core/threads/srw_lock.h"

#include <gtest/gtest.h>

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

// Each hold outlasts a waiter's spin, so the others go to sleep while it lasts.
TEST(SRWLock, WaitersThatSleepGetTheLock) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 20;
    constexpr int kYieldsHeld = 200;
    SRWLock lock;
    int holders = 0;
    int rounds = 0;
    bool overlapped = false;
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&] {
            for (int n = 0; n < kRounds; ++n) {
                SRWLockGuard guard(lock);
                overlapped |= ++holders != 1;
                for (int y = 0; y < kYieldsHeld; ++y)
                    std::this_thread::yield();
                --holders;
                ++rounds;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_FALSE(overlapped);
    EXPECT_EQ(rounds, kThreads * kRounds);
}

TEST(SRWLock, InitReleases) {
    SRWLock lock;
    lock.AcquireExclusive();
    lock.Init();
    SRWLockGuard guard(lock);
}

} // namespace
