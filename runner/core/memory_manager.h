// The runner's one allocator: fixed-size block pools for small requests and
// header-tagged large blocks on the C heap for everything else.
#pragma once

#include <cstddef>
#include <cstdint>

class MemoryManager {
public:
    // Figure callback of GetStats: (user data, name, value).
    using StatsCallback = void (*)(void* user, const char* name, int64_t value);

    static void* Alloc(uint64_t size, const char* file, int line, bool clear);
    static void Free(void* p, bool lockHeld = false);
    static void* ReAlloc(void* p, uint64_t size, const char* file, int line);
    static void* ReAllocPtr(void** pp, uint64_t size, const char* file, int line);
    static void* AllocAligned(uint64_t size, uint64_t alignment, const char* file, int line);
    static bool IsAllocated(const void* p);
    static void Enable();
    static void GetStats(StatsCallback callback, void* user, bool quiet);
    static int64_t GetBucketUsage();

    static void* AllocDefault(uint64_t size);
    static void FreeDefault(void* p);
    static void* AllocArray(uint64_t count, uint64_t elementSize);
    static char* StrDup(const char* text);
    static void* AllocUncleared(uint64_t size);
    static void* ReAllocDefault(void* p, uint64_t size);
};

// Allocation with the caller's source position as the tag.
#define MM_ALLOC(size, clear) MemoryManager::Alloc((size), __FILE__, __LINE__, (clear))
#define MM_REALLOC(p, size) MemoryManager::ReAlloc((p), (size), __FILE__, __LINE__)
#define MM_FREE(p) MemoryManager::Free((p))
