// The page table: a C-heap array of {first byte, last byte} pairs kept sorted, searched by
// binary search; an address lies in a page when the search lands on a page's last byte.
#include "runner/core/page_table.h"

#include "runner/core/srw_lock.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kFirstCapacity = 16;

// The lock and the table's fields share one cache line.
struct alignas(64) PageTable {
    SRWLock lock;
    // Two addresses per page: the first and the last byte of its block.
    uintptr_t* addresses = nullptr;
    size_t count = 0;
    size_t capacity = 0;
};

constinit PageTable g_table;

bool Grow() {
    size_t capacity = g_table.capacity == 0 ? kFirstCapacity : g_table.capacity * 3 / 2;
    void* grown = std::realloc(g_table.addresses, capacity * 2 * sizeof(uintptr_t));
    if (!grown) return false;
    g_table.addresses = static_cast<uintptr_t*>(grown);
    g_table.capacity = capacity;
    return true;
}

} // namespace

bool PageTable_Insert(void* page, size_t bytes) {
    SRWLockGuard guard(g_table.lock);
    if (g_table.count + 1 >= g_table.capacity && !Grow()) return false;
    uintptr_t first = reinterpret_cast<uintptr_t>(page);
    uintptr_t* end = g_table.addresses + 2 * g_table.count;
    uintptr_t* at = std::lower_bound(g_table.addresses, end, first);
    std::memmove(at + 2, at, (end - at) * sizeof(uintptr_t));
    at[0] = first;
    at[1] = first + bytes - 1;
    ++g_table.count;
    return true;
}

CBucketBase* PageTable_Find(const void* p) {
    uintptr_t address = reinterpret_cast<uintptr_t>(p);
    SRWLockGuard guard(g_table.lock);
    uintptr_t* end = g_table.addresses + 2 * g_table.count;
    uintptr_t* at = std::lower_bound(g_table.addresses, end, address);
    if (at == end || (at - g_table.addresses) % 2 == 0) return nullptr;
    return reinterpret_cast<CBucketBase* const*>(at[-1])[1];
}
