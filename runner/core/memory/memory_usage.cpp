// Memory_GetUsage: C-heap busy bytes from the allocator's own totals, less the pools' free bytes.
#include "runner/core/memory/memory_usage.h"

#include "runner/core/memory/memory_manager.h"

#include <malloc.h>

void Memory_GetUsage(int64_t& totalUsed, int64_t& freeBytes, int64_t& peak) {
    struct mallinfo2 heap = mallinfo2();
    // Busy bytes of the arenas plus those of blocks mapped on their own.
    auto busy = static_cast<int64_t>(heap.uordblks + heap.hblkhd);
    int64_t pools = MemoryManager::GetBucketUsage();
    totalUsed = busy - pools;
    freeBytes = pools;
    peak = MemoryManager::RaisePeakUsage(totalUsed);
}
