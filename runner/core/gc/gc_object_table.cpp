// The collector's object table: slot allocation outside the range under collection.
#include "runner/core/gc/gc_object_table.h"

#include <algorithm>

#include "runner/core/gc/gc.h"
#include "runner/core/gc/gc_cut.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/threads/main_thread.h"

// Hands out slots in an array of object pointers and takes them back. Add pops candidates from a
// stack of free ranges and, when none is usable, scans the array circularly from scanCursor. The
// ranges are only hints: a null entry in the array, outside the reserved range, is what makes a
// slot free. Vacate returns single slots to the stack, while ResetFreeRanges replaces the whole
// stack with one range reaching the table's end.
GCObjectTable g_GCObjectTable;

namespace {

constexpr int32_t kInitialCapacity = 128;

void PushRange(GCObjectTable& t, int32_t first, int32_t last) {
    // The stack holds at most one pair per slot; a slot that finds no room is found by the scan.
    if (t.freeRangeCount + 2 > t.capacity * 2) return;
    t.freeRanges[t.freeRangeCount++] = first;
    t.freeRanges[t.freeRangeCount++] = last;
}

void Grow(GCObjectTable& t, int32_t newCapacity) {
    int32_t old = t.capacity;
    t.slots = static_cast<VVObjectBase**>(
        MM_REALLOC(t.slots, sizeof(VVObjectBase*) * static_cast<uint64_t>(newCapacity)));
    std::fill(t.slots + old, t.slots + newCapacity, nullptr);
    t.freeRanges = static_cast<int32_t*>(
        MM_REALLOC(t.freeRanges, sizeof(int32_t) * 2 * static_cast<uint64_t>(newCapacity)));
    // Must precede PushRange, whose room check reads it: at the first growth the old value 0 would
    // drop the range.
    t.capacity = newCapacity;
    PushRange(t, old, newCapacity - 1);
}

bool Usable(const GCObjectTable& t, int32_t slot) {
    return slot >= 0 && slot < t.capacity && !t.slots[slot] &&
           (slot < GCCut_ReservedStart() || slot >= GCCut_ReservedEnd());
}

int32_t TakeFromRanges(GCObjectTable& t) {
    while (t.freeRangeCount >= 2) {
        int32_t& first = t.freeRanges[t.freeRangeCount - 2];
        int32_t last = t.freeRanges[t.freeRangeCount - 1];
        // Consumes the slot in the stack itself: the pair 5, 6 yields 5 and becomes 6, 6, which
        // yields 6 and is popped. An unusable candidate is dropped too.
        int32_t candidate = first++;
        if (first > last) t.freeRangeCount -= 2;
        if (Usable(t, candidate)) return candidate;
    }
    return -1;
}

int32_t Scan(const GCObjectTable& t, int32_t reserved) {
    int32_t start = GCCut_ReservedStart();
    int32_t end = GCCut_ReservedEnd();
    for (int32_t i = t.scanCursor; i < std::min(t.capacity, start); ++i)
        if (!t.slots[i]) return i;
    int32_t from = std::max(t.scanCursor, end);
    // Stops the wrapped walk just short of the reserved range. With capacity 100, range [20, 50)
    // and cursor 60, n is 60: slots 60 to 99, then 0 to 19; the last loop covers 50 to 59.
    int32_t n = t.capacity + end - from - reserved;
    for (int32_t k = 0; k < n; ++k) {
        int32_t i = (from + k) % t.capacity;
        if (!t.slots[i]) return i;
    }
    for (int32_t i = end; i < std::min(t.capacity, t.scanCursor); ++i)
        if (!t.slots[i]) return i;
    return -1;
}

}  // namespace

int32_t GCObjectTable::Add(VVObjectBase* object) {
    Runner_CheckMainThread(
        "You are allocating a struct/array on a thread - this can also be caused by putting an object\\array into a "
        "data structure (i.e. a ds_map) on a thread");
    if (capacity == 0) Grow(*this, kInitialCapacity);
    int32_t reserved = std::max(0, GCCut_ReservedEnd() - GCCut_ReservedStart());
    // Reserved slots count as taken even when empty, so passing this test leaves a free slot
    // outside them for Scan to find. With capacity 128, 40 reserved and 88 live, the table grows
    // to 252.
    if (liveCount >= capacity - reserved) Grow(*this, (capacity + reserved) * 3 / 2);
    int32_t slot = TakeFromRanges(*this);
    if (slot < 0) slot = Scan(*this, reserved);
    slots[slot] = object;
    ++liveCount;
    ++made;
    scanCursor = slot;
    return slot;
}

void GCObjectTable::Vacate(int32_t slot) {
    if (slot < 0 || slot >= capacity || !slots[slot]) return;
    slots[slot] = nullptr;
    --liveCount;
    PushRange(*this, slot, slot);
    if (slot < scanCursor) scanCursor = slot;
}

// Needs an object in `from`, and overwrites whatever `to` holds. The live count stays the same.
void GCObjectTable::Move(int32_t from, int32_t to) {
    VVObjectBase* object = slots[from];
    slots[from] = nullptr;
    slots[to] = object;
    object->gcSlot = to;
}

void GCObjectTable::ResetFreeRanges(int32_t last) {
    freeRangeCount = 0;
    // The range may include occupied slots, which Usable skips later.
    if (last < capacity) PushRange(*this, std::max(0, last), capacity - 1);
}
