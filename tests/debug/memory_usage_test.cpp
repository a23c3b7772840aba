// Memory_GetUsage: pool free bytes, C-heap busy bytes and the peak that it raises.
#include "runner/core/memory/memory_manager.h"
#include "runner/core/memory/memory_usage.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(MemoryUsage, FreeIsThePoolsFreeBytesAndPeakCoversTheTotal) {
    MemoryManager::Enable();
    MemoryManager::Free(MemoryManager::Alloc(100, __FILE__, __LINE__, false));
    int64_t used, freeBytes, peak;
    Memory_GetUsage(used, freeBytes, peak);
    EXPECT_EQ(freeBytes, MemoryManager::GetBucketUsage());
    EXPECT_GT(freeBytes, 0);
    EXPECT_GE(peak, used);
    // The raised peak is kept.
    EXPECT_EQ(MemoryManager::RaisePeakUsage(0), peak);
    EXPECT_EQ(MemoryManager::RaisePeakUsage(peak + 1000), peak + 1000);
    Memory_GetUsage(used, freeBytes, peak);
    EXPECT_GE(peak, used);
}

// Also under a sanitizer, whose allocator keeps the heap's count.
TEST(MemoryUsage, TotalFollowsTheCHeap) {
    constexpr int64_t kBytes = 32 << 20;
    int64_t before, during, after, freeBytes, peak;
    Memory_GetUsage(before, freeBytes, peak);
    void* block = MemoryManager::Alloc(kBytes, __FILE__, __LINE__, false);
    std::memset(block, 1, kBytes);
    Memory_GetUsage(during, freeBytes, peak);
    MemoryManager::Free(block);
    Memory_GetUsage(after, freeBytes, peak);
    EXPECT_GT(before, 0);
    EXPECT_GE(during - before, kBytes);
    EXPECT_LT(during - before, kBytes + (1 << 20));
    EXPECT_LT(after - before, 1 << 20);
    EXPECT_GE(peak, during);
}

} // namespace
