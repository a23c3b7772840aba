// SRWLock: zero-initialised in static storage, and mutual exclusion under contention.
#include "runner/core/srw_lock.h"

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

TEST(SRWLock, InitReleases) {
    SRWLock lock;
    lock.AcquireExclusive();
    lock.Init();
    SRWLockGuard guard(lock);
}

} // namespace
