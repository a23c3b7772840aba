// The visited set: a sorted array of addresses searched by bisection (main thread only).
#include "runner/core/values/visited_set.h"

#include "runner/core/memory/memory_manager.h"
#include "runner/core/system/console.h"

#include <cstring>

namespace {

// Keeps addresses in ascending order in one growing block, so that a lookup is a bisection and an
// insertion or removal shifts the tail. LowerBound supplies the position for all three operations.
// An address may be present more than once: each add inserts another entry and each remove takes
// out one, so nested scopes on the same container stay balanced.
uintptr_t* g_items = nullptr;
int32_t g_count = 0;
int32_t g_capacity = 0;

// The first position whose address is not below the given one.
int32_t LowerBound(uintptr_t a) {
    // The answer stays within lo to hi. For 16, 32, 48 and the address 40, mid 1 moves lo to 2,
    // mid 2 moves hi to 2, and 2 is returned.
    int32_t lo = 0;
    int32_t hi = g_count;
    while (lo < hi) {
        int32_t mid = lo + (hi - lo) / 2;
        if (g_items[mid] < a)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

} // namespace

int32_t VisitedSet_Add(const void* address) {
    auto a = reinterpret_cast<uintptr_t>(address);
    if (g_count == g_capacity) {
        // The capacity grows by half: 10, 15, 22, 33.
        g_capacity = g_capacity ? g_capacity + g_capacity / 2 : 10;
        g_items = static_cast<uintptr_t*>(
            MM_REALLOC(g_items, static_cast<uint64_t>(g_capacity) * sizeof(uintptr_t)));
    }
    int32_t at = LowerBound(a);
    std::memmove(g_items + at + 1, g_items + at,
                 static_cast<size_t>(g_count - at) * sizeof(uintptr_t));
    g_items[at] = a;
    ++g_count;
    return at;
}

bool VisitedSet_Contains(const void* address) {
    auto a = reinterpret_cast<uintptr_t>(address);
    int32_t at = LowerBound(a);
    // The bound equals g_count when every address is lower, so the range is checked before the
    // entry is read.
    return at < g_count && g_items[at] == a;
}

void VisitedSet_Remove(const void* address) {
    auto a = reinterpret_cast<uintptr_t>(address);
    int32_t at = LowerBound(a);
    if (at >= g_count || g_items[at] != a) {
        RunnerConsole->Output("This should not happen\n");
        return;
    }
    std::memmove(g_items + at, g_items + at + 1,
                 static_cast<size_t>(g_count - at - 1) * sizeof(uintptr_t));
    --g_count;
}
