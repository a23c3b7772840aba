// Value arrays of the small stores.
#include "runner/data/ds/ds_value_array.h"

#include "runner/core/gc/gc.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/values/rvalue.h"
#include "runner/data/ds/ds_gc_proxy.h"
#include "runner/data/ds/ds_value.h"

#include <climits>

// Sizes, clears, copies and marks plain arrays of values for stores that keep their own counts.
// Resize takes the old capacity from the caller, who must record the new one after success.
bool DsValueArray_Resize(RValue** values, int32_t capacity, int64_t newCapacity) {
    if (newCapacity < 0 || newCapacity > INT32_MAX) return false;
    // Going from 16 slots to 4 releases slots 4 to 15 while they can still be reached.
    if (newCapacity < capacity)
        DsValueArray_Clear(*values + newCapacity, capacity - static_cast<int32_t>(newCapacity));
    void* grown = MM_REALLOC(*values, sizeof(RValue) * static_cast<uint64_t>(newCapacity));
    // Null is a failure only when slots were asked for; with 0 it becomes the array pointer.
    if (!grown && newCapacity > 0) return false;
    *values = static_cast<RValue*>(grown);
    return true;
}

void DsValueArray_Clear(RValue* values, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        DsValue_Clear(&values[i]);
}

void DsValueArray_CopyOver(RValue* destination, const RValue* source, int32_t n,
                           DS_GCProxy* proxy) {
    // One scope covers the whole loop; both arrays need at least n slots.
    DsOwnerScope owner(proxy);
    for (int32_t i = 0; i < n; ++i)
        DsValue_Assign(&destination[i], &source[i]);
}

void DsValueArray_Mark(const RValue* values, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        GC_MarkRValue(&values[i]);
}
