// The ds_map operations the asynchronous requests call. The ds_map module defines them; the
// references are weak so that the library links without it.
#pragma once

#include <cstdint>

// A new map of count entries, each three arguments: key text, real value (a double), text
// value or null (null: the entry holds the real). Answers the plain map index.
__attribute__((weak)) int32_t DsMap_Create(int32_t count, ...);
// Destroys the map of the index when it is a live map, and empties its slot.
__attribute__((weak)) void DsMap_DestroyIfExists(int32_t index);
// "DsMutex", the lock of all ds containers (re-entrant; created on first use).
__attribute__((weak)) void DsMutex_Lock();
__attribute__((weak)) void DsMutex_Unlock();
