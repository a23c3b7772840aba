// CDS_List: growth, stores, removal, search, sort and shuffle of a ds_list.
#include "runner/data/ds/ds_list.h"

#include "runner/core/errors/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/util/random.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/data/ds/ds_gc_proxy.h"
#include "runner/data/ds/ds_kind.h"
#include "runner/data/ds/ds_mutex.h"
#include "runner/data/ds/ds_nested.h"
#include "runner/data/ds/ds_sort.h"
#include "runner/data/ds/ds_value.h"

#include <climits>
#include <cstring>

// Clear must come first: it walks the slots to release nested containers and detaches the proxy,
// which needs the array still allocated.
CDS_List::~CDS_List() {
    Clear();
    MM_FREE(values);
    values = nullptr;
    capacity = 0;
}

// Takes 64 bits so that callers can add their growth without overflow and have it refused here. On
// failure the old array and capacity stay in force. A null result is accepted for capacity 0,
// where there is nothing to hold.
bool CDS_List::Reserve(int64_t newCapacity) {
    if (newCapacity > INT32_MAX) return false;
    void* grown = MM_REALLOC(values, sizeof(RValue) * static_cast<uint64_t>(newCapacity));
    if (!grown && newCapacity > 0) return false;
    values = static_cast<RValue*>(grown);
    capacity = static_cast<int32_t>(newCapacity);
    return true;
}

void CDS_List::Add(const RValue* value) {
    // Small lists grow by 16 and larger ones by an eighth: 0 becomes 16, 128 becomes 144 and 160
    // becomes 180. If the array cannot grow, the value is not added.
    if (count == capacity && !Reserve(int64_t{capacity} + (capacity / 8 > 16 ? capacity / 8 : 16)))
        return;
    // The proxy is attached, if the value calls for one, before the owner scope is built from it;
    // the store then runs inside that scope. The other storing methods keep the same order.
    DsProxy_AttachFor(&proxy, DS_KIND_LIST, this, value);
    DsOwnerScope owner(proxy);
    DsValue_Store(&values[count], value);
    ++count;
}

void CDS_List::Insert(int32_t position, const RValue* value) {
    if (position < 0 || position > count) return;
    if (count >= capacity && !Reserve(int64_t{count} + 16)) return;
    // The value may be one of the slots that move.
    RValue copy;
    {
        DsProxy_AttachFor(&proxy, DS_KIND_LIST, this, value);
        DsOwnerScope owner(proxy);
        RValue_Copy(&copy, value);
    }
    // With count 5 and position 2, slots 2 to 4 move to 3 to 5. At position == count nothing moves
    // and the insert is an append.
    std::memmove(static_cast<void*>(&values[position + 1]), &values[position],
                 sizeof(RValue) * static_cast<size_t>(count - position));
    // The bytes are laid over the slot without freeing it, because its old bits now belong to the
    // slot above; freeing them would release a value still in the list.
    std::memcpy(static_cast<void*>(&values[position]), &copy, sizeof(RValue));
    ++count;
}

bool CDS_List::Set(int32_t position, const RValue* value, RValue* old) {
    if (position < 0) {
        Error_Report("DS_LIST index is negative (%d)\n", position);
        return false;
    }
    // Computed in 64 bits, since position + 1 overflows at INT32_MAX. Position 9 in a list of 4
    // gives 10, and with capacity 10 the next line grows the array to 26.
    int64_t newCount = position >= count ? int64_t{position} + 1 : count;
    if (newCount >= capacity && !Reserve(newCount + 16)) return false;
    count = static_cast<int32_t>(newCount);
    RValue* slot = &values[position];
    // Must precede the assignment below, which replaces the slot's contents.
    if (old) *old = *slot;
    DsProxy_AttachFor(&proxy, DS_KIND_LIST, this, value);
    DsOwnerScope owner(proxy);
    DsValue_Assign(slot, value);
    return true;
}

void CDS_List::Replace(int32_t position, const RValue* value) {
    // Unlike Set, a position equal to count is an error here and never lengthens the list.
    if (position < 0 || position >= count) {
        Error_Report("ds_list_replace :: Trying to access an out-of-bounds index [| %d]", position);
        return;
    }
    DsProxy_AttachFor(&proxy, DS_KIND_LIST, this, value);
    DsOwnerScope owner(proxy);
    DsValue_Assign(&values[position], value);
}

void CDS_List::Delete(int32_t position) {
    if (position < 0 || position >= count) return;
    RValue_Free(&values[position]);
    std::memmove(static_cast<void*>(&values[position]), &values[position + 1],
                 sizeof(RValue) * static_cast<size_t>(count - position - 1));
    // After the move the last slot repeats the bits of the one below it. Zeroing it without a free
    // leaves a single owner and keeps the spare slots at the real 0. With count 4 and position 1,
    // slots 2 and 3 move down and slot 3 is zeroed.
    std::memset(static_cast<void*>(&values[count - 1]), 0, sizeof(RValue));
    --count;
}

void CDS_List::Clear() {
    DsLock lock;
    {
        DsClearScope clearing(this);
        for (int32_t i = 0; i < count; ++i)
            DsNested_Release(&values[i]);
    }
    // The whole capacity is zeroed, not just count, and the array is kept for reuse.
    if (values)
        std::memset(static_cast<void*>(values), 0, sizeof(RValue) * static_cast<size_t>(capacity));
    count = 0;
    DsProxy_Detach(&proxy);
}

void CDS_List::Copy(const CDS_List* source) {
    if (!source) {
        Clear();
        return;
    }
    if (source == this) return;
    // Slots that the new capacity drops are released before the array shrinks.
    for (int32_t i = source->capacity; i < capacity; ++i)
        DsValue_Clear(&values[i]);
    if (!Reserve(source->capacity)) return;
    count = source->count;
    if (source->proxy) DsProxy_Attach(&proxy, DS_KIND_LIST, this);
    DsOwnerScope owner(proxy);
    // Runs over the capacity, so the spare slots match the source's as well.
    for (int32_t i = 0; i < capacity; ++i)
        DsValue_Assign(&values[i], &source->values[i]);
}

// The pointer leads into the array and goes stale once the list grows or is freed; after an insert
// or delete it may show another value.
RValue* CDS_List::Get(int32_t position) const {
    return position >= 0 && position < count ? &values[position] : nullptr;
}

int32_t CDS_List::FindIndex(const RValue* value) const {
    for (int32_t i = 0; i < count; ++i)
        if (DsValue_Compare(&values[i], value) == 0) return i;
    return -1;
}

void CDS_List::Sort(bool ascending) {
    int32_t direction = ascending ? 1 : -1;
    // Descending order negates the comparison's result, so one comparator serves both directions.
    DsSort_Quick(values, count, [direction](const RValue& a, const RValue& b) {
        return DsValue_Compare(&a, &b) * direction;
    });
}

void CDS_List::Shuffle() {
    // Leaves before any draw, so an empty list does not advance the generator or ask for a number
    // below 0.
    if (count <= 0) return;
    // In 64 bits, because 8 × count passes INT32_MAX once count exceeds 268435455. A list of 3
    // makes 24 swaps, some possibly of a slot with itself.
    int64_t swaps = int64_t{8} * count;
    for (int64_t i = 1; i <= swaps; ++i) {
        int32_t a = Random_Int(count);
        int32_t b = Random_Int(count);
        DsSort_Swap(&values[a], &values[b]);
    }
}

bool CDS_List::Reset(int32_t n) {
    // The clearing comes first and is not undone: if Reserve then fails, the list is left empty.
    Clear();
    if (!Reserve(n)) return false;
    count = n;
    return true;
}

void CDS_List::MarkValues() const {
    // Slots past count hold no references, so the marking stops there.
    for (int32_t i = 0; i < count; ++i)
        GC_MarkRValue(&values[i]);
}
