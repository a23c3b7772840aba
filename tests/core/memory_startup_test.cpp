// Before the pools are switched on every request is a large block, from the first static
// constructor on; blocks of that time are freed normally once the pools are on.
#include "runner/core/memory/bucket.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/memory/page_table.h"
#include "tests/core/capture_console.h"

#include <gtest/gtest.h>

namespace {

// Made by a static constructor, before main and before Enable.
void* g_early = ::operator new(24);

TEST(MemoryStartup, LargeBlocksUntilEnableThenPools) {
    EXPECT_TRUE(MemoryManager::IsAllocated(g_early));
    EXPECT_EQ(PageTable_Find(g_early), nullptr);
    void* before = MemoryManager::Alloc(16, __FILE__, __LINE__, true);
    EXPECT_TRUE(MemoryManager::IsAllocated(before));

    MemoryManager::Enable();
    void* after = MemoryManager::Alloc(16, __FILE__, __LINE__, true);
    EXPECT_FALSE(MemoryManager::IsAllocated(after));
    ASSERT_NE(PageTable_Find(after), nullptr);
    EXPECT_EQ(PageTable_Find(after)->ElementSize(), 16u);

    CaptureConsole runner;
    ConsoleSwap swap(RunnerConsole, &runner);
    MemoryManager::Free(before);
    MemoryManager::Free(after);
    ::operator delete(g_early);
    EXPECT_EQ(runner.text, "");
}

} // namespace
