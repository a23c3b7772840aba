// Before the pools are switched on every request is a large block, from the first static
// constructor on; blocks of that time are freed normally once the pools are on.
#include "runner/core/memory/bucket.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/memory/page_table.h"
#include "tests/core/capture_console.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Made by a static constructor, before main and before Enable.
void* g_early = ::operator new(24);

// The checks in the order of the start-up; 0 when all hold, else the number of the first that
// fails.
int StartUpChecks() {
    if (!MemoryManager::IsAllocated(g_early)) return 1;
    if (PageTable_Find(g_early) != nullptr) return 2;
    void* before = MemoryManager::Alloc(16, __FILE__, __LINE__, true);
    if (!MemoryManager::IsAllocated(before)) return 3;

    MemoryManager::Enable();
    void* after = MemoryManager::Alloc(16, __FILE__, __LINE__, true);
    if (MemoryManager::IsAllocated(after)) return 4;
    if (!PageTable_Find(after) || PageTable_Find(after)->ElementSize() != 16u) return 5;

    CaptureConsole runner;
    ConsoleSwap swap(RunnerConsole, &runner);
    MemoryManager::Free(before);
    MemoryManager::Free(after);
    ::operator delete(g_early);
    return runner.text.empty() ? 0 : 6;
}

TEST(MemoryStartup, LargeBlocksUntilEnableThenPools) {
    // The pools stay on once switched on by any test: the start-up runs in a fresh process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(StartUpChecks()), testing::ExitedWithCode(0), "");
}

} // namespace
