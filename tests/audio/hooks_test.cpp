// The audio layer's hook tables: installing, refusing incomplete tables, defaults, threads, and
// the runner's own hooks.
#include "runner/audio/mixer/vval_hooks.h"

#include "runner/audio/front/audio_host_hooks.h"
#include "runner/core/memory/memory_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace {

// The counting hooks get no pointer to state of their own, so what they saw is kept at file scope.
// SetUp zeroes the two counters before each fixture test; the fake lock is only ever used for its
// address.
int g_creates = 0;
int g_lockCalls = 0;
int g_fakeLock = 0;

// Handing out the address of g_fakeLock lets a test tell from the holder's value alone which table
// made the lock.
void* CountingCreate() {
    ++g_creates;
    return &g_fakeLock;
}
void CountingDestroy(void*) {}
void CountingLock(void*) {
    ++g_lockCalls;
}
void CountingUnlock(void*) {}

class VvalHooks : public ::testing::Test {
  protected:
    void SetUp() override {
        g_creates = 0;
        g_lockCalls = 0;
    }
    // The tables are shared by the whole process, so each one goes back to its defaults here;
    // otherwise a table installed by one test would serve the next test in the same run.
    void TearDown() override {
        VVAL_SetAllocatorHooks(nullptr);
        VVAL_SetFileHooks(nullptr);
        VVAL_SetMutexHooks(nullptr);
        VVAL_SetThreadHooks(nullptr);
    }
};

TEST_F(VvalHooks, IncompleteMutexTableIsRefusedAndPreviousHooksStay) {
    VVAL_MutexHooks counting{CountingCreate, CountingDestroy, CountingLock, CountingUnlock};
    ASSERT_EQ(VVAL_SetMutexHooks(&counting), 0);
    // One null entry is enough for the result 1, which means refused; 0 means installed.
    VVAL_MutexHooks missingUnlock{CountingCreate, CountingDestroy, CountingLock, nullptr};
    EXPECT_EQ(VVAL_SetMutexHooks(&missingUnlock), 1);

    // A full round through the wrappers shows which table is live: the holder takes the fake
    // lock's address and each counter moves once.
    void* lock = nullptr;
    VVAL_MutexCreate(&lock);
    VVAL_MutexLock(&lock);
    VVAL_MutexUnlock(&lock);
    VVAL_MutexDestroy(&lock);
    EXPECT_EQ(lock, &g_fakeLock);
    EXPECT_EQ(g_creates, 1);
    EXPECT_EQ(g_lockCalls, 1);
}

TEST_F(VvalHooks, EveryTableRefusesAnEmptyEntry) {
    // Only the first entry is null here and the other two would work, while the file and thread
    // tables below are value-initialised and so null throughout.
    VVAL_AllocatorHooks alloc{nullptr, [](size_t, size_t s) { return ::operator new(s); },
                              [](void*) {}};
    EXPECT_EQ(VVAL_SetAllocatorHooks(&alloc), 1);
    VVAL_FileHooks files{};
    EXPECT_EQ(VVAL_SetFileHooks(&files), 1);
    VVAL_ThreadHooks threads{};
    EXPECT_EQ(VVAL_SetThreadHooks(&threads), 1);
    // The defaults are still in place.
    void* p = VVAL_Alloc(16);
    EXPECT_NE(p, nullptr);
    VVAL_Free(p);
}

TEST_F(VvalHooks, NoTableRestoresTheDefaults) {
    VVAL_MutexHooks counting{CountingCreate, CountingDestroy, CountingLock, CountingUnlock};
    ASSERT_EQ(VVAL_SetMutexHooks(&counting), 0);
    EXPECT_EQ(VVAL_SetMutexHooks(nullptr), 0);
    EXPECT_EQ(VVAL_SetThreadHooks(nullptr), 0);
    void* lock = nullptr;
    VVAL_MutexCreate(&lock);
    // The default lock is recursive.
    VVAL_MutexLock(&lock);
    // The same thread locks twice, which would hang on a lock that is not recursive; the two
    // unlocks balance it.
    VVAL_MutexLock(&lock);
    VVAL_MutexUnlock(&lock);
    VVAL_MutexUnlock(&lock);
    VVAL_MutexDestroy(&lock);
    EXPECT_EQ(g_creates, 0);
    EXPECT_NE(lock, &g_fakeLock);
}

TEST_F(VvalHooks, EmptyThreadHolderJoinsNothingAndNeverStops) {
    void* holder = nullptr;
    VVAL_ThreadJoin(&holder);
    VVAL_ThreadHandleRelease(&holder);
    EXPECT_EQ(holder, nullptr);
    EXPECT_FALSE(VVAL_ThreadShouldStop(&holder));
}

TEST_F(VvalHooks, DefaultFileHooksCallTheOpenCallbacks) {
    // Open hands the handle to this callback and returns the callback's own result, here 7. The
    // callback reads one byte, stores the count through the user pointer and closes the handle
    // itself.
    auto opened = [](void* handle, void* user) {
        char c = 0;
        *static_cast<size_t*>(user) = VVAL_Files().read(&c, 1, 1, handle);
        VVAL_Files().close(handle);
        return 7;
    };
    auto failed = [](void*) { return -1; };
    // Starting from 99 proves that the final 1 was written by the callback.
    size_t read = 99;
    EXPECT_EQ(VVAL_Files().open("/nonexistent/audio/file", &read, opened, failed), -1);
    EXPECT_EQ(VVAL_Files().open("/proc/self/status", &read, opened, failed), 7);
    EXPECT_EQ(read, 1u);
}

// Both threads touch the counter, so it is atomic. The record lives on the test's stack and must
// outlast the thread, which the join ensures.
struct Worker {
    void* holder = nullptr;
    std::atomic<int> loops{0};
};

// Polls should-stop on its own holder, as every audio thread does.
void WorkerEntry(void* argument) {
    auto* w = static_cast<Worker*>(argument);
    while (!VVAL_ThreadShouldStop(&w->holder)) {
        w->loops.fetch_add(1);
        VVAL_ThreadSleep(1);
    }
}

TEST(VvalHooksThreads, JoinAsksTheThreadToStopAndWaitsForIt) {
    // The layer's defaults, then the runner's CThread hooks.
    const VVAL_ThreadHooks* tables[] = {nullptr, &Audio_HostThreadHooks()};
    for (const VVAL_ThreadHooks* table : tables) {
        ASSERT_EQ(VVAL_SetThreadHooks(table), 0);
        Worker w;
        // The thread is made in the holder it polls, as the devices make theirs.
        VVAL_ThreadCreate(&w.holder, WorkerEntry, &w);
        // Three loops show that the thread is really running before it is asked to stop.
        while (w.loops.load() < 3)
            VVAL_ThreadSleep(1);
        VVAL_ThreadJoin(&w.holder);
        EXPECT_EQ(w.holder, nullptr);
        // The count is taken after the join, so a thread that was still alive would raise it
        // during the sleep.
        int after = w.loops.load();
        VVAL_ThreadSleep(5);
        EXPECT_EQ(w.loops.load(), after);
    }
    // This test does not use the fixture, so it puts the default thread hooks back itself.
    VVAL_SetThreadHooks(nullptr);
}

TEST_F(VvalHooks, TheRunnersHooksAllocateClearedMemoryAndMakeRecursiveLocks) {
    ASSERT_EQ(VVAL_SetAllocatorHooks(&Audio_HostAllocatorHooks()), 0);
    ASSERT_EQ(VVAL_SetMutexHooks(&Audio_HostMutexHooks()), 0);
    auto* block = static_cast<unsigned char*>(VVAL_Alloc(1000));
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(MemoryManager::IsAllocated(block));
    EXPECT_EQ(std::count(block, block + 1000, 0), 1000);
    VVAL_Free(block);
    // The aligned allocation is called through the table with the alignment first and the size
    // second, and its block goes back through the same VVAL_Free as a plain one.
    auto* aligned = static_cast<unsigned char*>(VVAL_Allocator().allocAligned(64, 300));
    ASSERT_NE(aligned, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % 64, 0u);
    EXPECT_EQ(std::count(aligned, aligned + 300, 0), 300);
    VVAL_Free(aligned);
    void* lock = nullptr;
    VVAL_MutexCreate(&lock);
    ASSERT_NE(lock, nullptr);
    VVAL_MutexLock(&lock);
    VVAL_MutexLock(&lock);
    VVAL_MutexUnlock(&lock);
    VVAL_MutexUnlock(&lock);
    VVAL_MutexDestroy(&lock);
}

} // namespace
