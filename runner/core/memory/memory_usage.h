// Memory_GetUsage: the memory figures of the statistics, the out-of-memory report and the
// debugger.
#pragma once

#include <cstdint>

// Total used: busy C-heap bytes less the bytes on the pools' free lists; free: those pool
// bytes; peak: the memory manager's peak, raised to the total used.
void Memory_GetUsage(int64_t& totalUsed, int64_t& freeBytes, int64_t& peak);
