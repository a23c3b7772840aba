// Mutex, the memory manager's lock made on first use, and LockGuard, under contention.
#include "runner/core/memory/memory_manager_mutex.h"
#include "runner/core/threads/lock_guard.h"
#include "runner/core/threads/mutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Runs body on `threads` threads that start together.
template <class Body> void RunTogether(int threads, Body body) {
    std::atomic<bool> go{false};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&] {
            while (!go.load())
                std::this_thread::yield();
            body();
        });
    }
    go = true;
    for (auto& t : pool)
        t.join();
}

// Runs first in this binary: the lock does not exist yet when eight threads ask for it.
TEST(MemoryManagerMutex, FirstUseFromManyThreadsMakesOneLock) {
    int64_t counter = 0;
    RunTogether(8, [&] {
        for (int i = 0; i < 20000; ++i) {
            MemoryManagerMutex_Lock();
            ++counter;
            MemoryManagerMutex_Unlock();
        }
    });
    EXPECT_EQ(counter, 8 * 20000);
    MemoryManagerMutex_Create();
    MemoryManagerMutex_Lock();
    MemoryManagerMutex_Lock();
    MemoryManagerMutex_Unlock();
    MemoryManagerMutex_Unlock();
}

TEST(Mutex, RecursiveAndExclusive) {
    Mutex mutex("TestMutex");
    EXPECT_TRUE(mutex.Lock());
    EXPECT_TRUE(mutex.Lock());
    mutex.Unlock();
    mutex.Unlock();
    int64_t counter = 0;
    RunTogether(8, [&] {
        for (int i = 0; i < 20000; ++i) {
            mutex.Lock();
            int64_t seen = counter;
            counter = seen + 1;
            mutex.Unlock();
        }
    });
    EXPECT_EQ(counter, 8 * 20000);
}

TEST(LockGuard, HoldsForTheScopeAndIgnoresNull) {
    Mutex mutex;
    int64_t counter = 0;
    RunTogether(8, [&] {
        for (int i = 0; i < 20000; ++i) {
            LockGuard guard(&mutex);
            ++counter;
        }
    });
    EXPECT_EQ(counter, 8 * 20000);
    { LockGuard none(nullptr); }
    // Released at the end of the scope: another thread can take the lock.
    { LockGuard guard(&mutex); }
    std::thread other([&] {
        mutex.Lock();
        mutex.Unlock();
    });
    other.join();
}

} // namespace
