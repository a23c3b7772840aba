// Memory_GetUsage: C-heap busy bytes from the allocator's own totals, less the pools' free bytes.
// Under a sanitizer the heap is the sanitizer's allocator, which keeps its own count.
#include "runner/core/memory/memory_usage.h"

#include "runner/core/memory/memory_manager.h"

#include <cstddef>
#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define RUNNER_SANITIZER_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define RUNNER_SANITIZER_HEAP 1
#endif
#endif

#if defined(RUNNER_SANITIZER_HEAP)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

// Bytes of the C heap's blocks in use.
int64_t HeapBusy() {
#if defined(RUNNER_SANITIZER_HEAP)
    return static_cast<int64_t>(__sanitizer_get_current_allocated_bytes());
#else
    struct mallinfo2 heap = mallinfo2();
    // Busy bytes of the arenas plus those of blocks mapped on their own.
    return static_cast<int64_t>(heap.uordblks + heap.hblkhd);
#endif
}

} // namespace

void Memory_GetUsage(int64_t& totalUsed, int64_t& freeBytes, int64_t& peak) {
    int64_t pools = MemoryManager::GetBucketUsage();
    totalUsed = HeapBusy() - pools;
    freeBytes = pools;
    peak = MemoryManager::RaisePeakUsage(totalUsed);
}
