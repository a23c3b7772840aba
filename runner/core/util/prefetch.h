// Starting to load memory into the cache ahead of its use.
#pragma once

#include <cstddef>

// Starts loading the bytes from start on, one cache line at a time.
inline void Prefetch_Bytes(const void* start, size_t bytes) {
    constexpr size_t kCacheLine = 64;
    const char* at = static_cast<const char*>(start);
    for (size_t offset = 0; offset < bytes; offset += kCacheLine) __builtin_prefetch(at + offset);
}
