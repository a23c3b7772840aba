// Per-thread stacks of free blocks in front of the memory manager's small pools, so that a
// thread allocates and frees small blocks without taking a pool lock each time. Blocks move
// between a thread's stack and its pool in batches; a thread's stacks go back when it ends.
#pragma once

#include <cstdint>

class CBucketBase;

// The small pools' sizes: 8, 16, ... 512 bytes, one stack each.
constexpr int32_t THREAD_CACHE_CLASSES = 7;

// A block of the pool of that size class from this thread's stack, refilled from the pool when
// empty; null, unreported, when the pool can make no page.
void* ThreadCache_Alloc(CBucketBase& pool, int32_t sizeClass);
// Puts a block of that pool on this thread's stack; a full stack gives its oldest blocks back.
void ThreadCache_Free(CBucketBase& pool, int32_t sizeClass, void* p);
// Gives this thread's stacks back to their pools.
void ThreadCache_Flush();
// Bytes of the blocks on every thread's stacks: free memory, like the pools' own free lists.
int64_t ThreadCache_FreeBytes();
