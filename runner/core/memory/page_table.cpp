// The page table: a C-heap array of {first byte, last byte} pairs kept sorted, searched by
// binary search; an address lies in a page when the search lands on a page's last byte.
#include "runner/core/memory/page_table.h"

#include "runner/core/threads/srw_lock.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kFirstCapacity = 16;
// Each growth is by half, so this many outgrown arrays is more than memory can ever hold.
constexpr size_t kMaxOutgrown = 96;

// Inserts take the lock. Look-ups take none: they read under a sequence count and search again
// when an insert ran meanwhile; an outgrown array is kept, so a reader never touches freed memory.
struct alignas(64) PageTable {
    SRWLock lock;
    // Odd while an insert changes the table.
    std::atomic<uint32_t> sequence{0};
    // Two addresses per page: the first and the last byte of its block. A new array is published
    // before the count that needs it, so a count never overruns the array read after it.
    std::atomic<uintptr_t*> addresses{nullptr};
    std::atomic<size_t> count{0};
    size_t capacity = 0;
    uintptr_t* outgrown[kMaxOutgrown] = {};
    size_t outgrownCount = 0;
};

constinit PageTable g_table;

// Pages are never given back, so a page once found stays right: each thread keeps the pages it
// found last, one for each 128 KB stretch of addresses (the smallest page is larger) among
// kHitSlots, so that blocks freed from a few dozen pages in any order are mostly found at once.
struct PageHit {
    uintptr_t first = 0;
    uintptr_t bytes = 0;
    CBucketBase* pool = nullptr;
};
constexpr int kHitShift = 17;
constexpr size_t kHitSlots = 64;
constinit thread_local PageHit t_hits[kHitSlots];

PageHit& HitSlot(uintptr_t address) {
    return t_hits[(address >> kHitShift) % kHitSlots];
}

// The array's words are read while an insert may move them: every access is atomic, and a
// reader that saw a moved word sees the changed sequence afterwards.
uintptr_t Load(const uintptr_t& word) {
    return std::atomic_ref<uintptr_t>(const_cast<uintptr_t&>(word)).load(std::memory_order_acquire);
}

void Store(uintptr_t& word, uintptr_t value) {
    std::atomic_ref<uintptr_t>(word).store(value, std::memory_order_release);
}

// The first position whose address is not below the given one.
size_t LowerBound(const uintptr_t* addresses, size_t size, uintptr_t address) {
    size_t low = 0;
    while (size > 0) {
        size_t half = size / 2;
        if (Load(addresses[low + half]) < address) {
            low += half + 1;
            size -= half + 1;
        } else {
            size = half;
        }
    }
    return low;
}

// Under the lock, inside an insert.
bool Grow(size_t count) {
    if (g_table.outgrownCount == kMaxOutgrown) return false;
    size_t capacity = g_table.capacity == 0 ? kFirstCapacity : g_table.capacity * 3 / 2;
    auto* grown = static_cast<uintptr_t*>(std::malloc(capacity * 2 * sizeof(uintptr_t)));
    if (!grown) return false;
    uintptr_t* old = g_table.addresses.load(std::memory_order_relaxed);
    if (old) {
        std::memcpy(grown, old, count * 2 * sizeof(uintptr_t));
        g_table.outgrown[g_table.outgrownCount++] = old;
    }
    g_table.addresses.store(grown, std::memory_order_release);
    g_table.capacity = capacity;
    return true;
}

} // namespace

bool PageTable_Insert(void* page, size_t bytes) {
    SRWLockGuard guard(g_table.lock);
    size_t count = g_table.count.load(std::memory_order_relaxed);
    uint32_t sequence = g_table.sequence.load(std::memory_order_relaxed);
    g_table.sequence.store(sequence + 1, std::memory_order_relaxed);
    bool fits = count + 1 < g_table.capacity || Grow(count);
    if (fits) {
        uintptr_t* addresses = g_table.addresses.load(std::memory_order_relaxed);
        uintptr_t first = reinterpret_cast<uintptr_t>(page);
        size_t at = LowerBound(addresses, 2 * count, first);
        for (size_t i = 2 * count; i-- > at;)
            Store(addresses[i + 2], addresses[i]);
        Store(addresses[at], first);
        Store(addresses[at + 1], first + bytes - 1);
        g_table.count.store(count + 1, std::memory_order_release);
    }
    g_table.sequence.store(sequence + 2, std::memory_order_release);
    return fits;
}

namespace {

// The page that holds the address, kept as this thread's last hit; bytes 0 for none.
PageHit Hit(const void* p) {
    uintptr_t address = reinterpret_cast<uintptr_t>(p);
    PageHit& slot = HitSlot(address);
    if (address - slot.first < slot.bytes) return slot;
    PageHit hit;
    for (;;) {
        hit = {};
        uint32_t before = g_table.sequence.load(std::memory_order_acquire);
        size_t count = g_table.count.load(std::memory_order_acquire);
        const uintptr_t* addresses = g_table.addresses.load(std::memory_order_acquire);
        size_t at = LowerBound(addresses, 2 * count, address);
        if (at % 2 == 1) {
            hit.first = Load(addresses[at - 1]);
            hit.bytes = Load(addresses[at]) - hit.first + 1;
        }
        if (before % 2 == 0 && g_table.sequence.load(std::memory_order_relaxed) == before) break;
    }
    if (hit.bytes == 0) return hit;
    hit.pool = reinterpret_cast<CBucketBase* const*>(hit.first)[1];
    slot = hit;
    return hit;
}

} // namespace

CBucketBase* PageTable_Find(const void* p) {
    return Hit(p).pool;
}

void* PageTable_FindPage(const void* p) {
    const PageHit hit = Hit(p);
    return hit.bytes ? reinterpret_cast<void*>(hit.first) : nullptr;
}
