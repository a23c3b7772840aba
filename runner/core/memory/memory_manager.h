// The runner's one allocator: fixed-size block pools for small requests and
// header-tagged large blocks on the C heap for everything else.
#pragma once

#include <cstddef>
#include <cstdint>

template <size_t kElementSize, size_t kPageBytes, int kRegistered> class CBucket;

class MemoryManager {
  public:
    // Figure callback of GetStats: (user data, name, value).
    using StatsCallback = void (*)(void* user, const char* name, int64_t value);

    // The block, or null (size 0, or out of memory after the report); file and line tag the call.
    static void* Alloc(uint64_t size, const char* file, int line, bool clear);
    // Null is ignored; lockHeld skips the stripe lock (ReAlloc's own frees).
    static void Free(void* p, bool lockHeld = false);
    // Contents kept, growth zero-filled; null for size 0 (block freed) or on failure (block kept).
    static void* ReAlloc(void* p, uint64_t size, const char* file, int line);
    static void* ReAllocPtr(void** pp, uint64_t size, const char* file, int line);
    // Never cleared and never reported; null for size 0. Alignment is a power of two.
    static void* AllocAligned(uint64_t size, uint64_t alignment, const char* file, int line);
    // A large block for a pool's page; a failure is not reported here, but by the pool's
    // caller once the pool's lock is free.
    static void* AllocPage(uint64_t size);
    // The out-of-memory report of a request of the size that could not be served.
    static void ReportOutOfMemory(uint64_t size);
    // True for a large block or an aligned block over one; false for pool blocks and null.
    static bool IsAllocated(const void* p);
    // Switches the pools on.
    static void Enable();
    // Total used, free and peak through the callback (figures that are not zero) and, unless
    // quiet, on the start-up console.
    static void GetStats(StatsCallback callback, void* user, bool quiet);
    // Bytes on the free lists of the registered pools and of the interpreter's stack pool.
    static int64_t GetBucketUsage();
    // Raises the large-block peak to the figure when it is larger; returns the peak.
    static int64_t RaisePeakUsage(int64_t used);

    static void* AllocDefault(uint64_t size);
    static void FreeDefault(void* p);
    static void* AllocArray(uint64_t count, uint64_t elementSize);
    static char* StrDup(const char* text);
    static void* AllocUncleared(uint64_t size);
    static void* ReAllocDefault(void* p, uint64_t size);
};

// The interpreter's stack pool: 32 KB blocks; include bucket.h to use it.
extern CBucket<32768, 1048576, 0> g_VMStackBucket;

// Allocation with the caller's source position as the tag.
#define MM_ALLOC(size, clear) MemoryManager::Alloc((size), __FILE__, __LINE__, (clear))
#define MM_REALLOC(p, size) MemoryManager::ReAlloc((p), (size), __FILE__, __LINE__)
#define MM_FREE(p) MemoryManager::Free((p))
