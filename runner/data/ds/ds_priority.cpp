// CDS_Priority: entries, selection of the minimum and maximum, removal, clear and copy.
#include "runner/data/ds/ds_priority.h"

#include "runner/core/values/rvalue.h"
#include "runner/data/ds/ds_gc_proxy.h"
#include "runner/data/ds/ds_kind.h"
#include "runner/data/ds/ds_value.h"
#include "runner/data/ds/ds_value_array.h"

#include <cstring>

// Stores entries in two parallel arrays, where a value and its priority share one position. Adding
// appends without sorting, and the lowest or highest priority is found by a scan when asked for. A
// position from a search is good only until the next removal or clear, because removal moves the
// last entry into the gap. The proxy is attached as contents are stored and detached by the clear
// that the destructor runs.
CDS_Priority::~CDS_Priority() {
    Clear();
}

void CDS_Priority::Add(const RValue* value, const RValue* priority) {
    if (count == valueCapacity || count == priorityCapacity) {
        // Widened to 64 bits first, so adding 16 cannot overflow.
        int64_t grown = int64_t{count} + 16;
        if (!DsValueArray_Resize(&values, valueCapacity, grown)) return;
        // Each capacity is recorded right after its own resize, so it still matches its array if
        // the second resize fails; the entry is then dropped and count stays as it was.
        valueCapacity = static_cast<int32_t>(grown);
        if (!DsValueArray_Resize(&priorities, priorityCapacity, grown)) return;
        priorityCapacity = static_cast<int32_t>(grown);
    }
    DsProxy_AttachFor(&proxy, DS_KIND_PRIORITY, this, value);
    DsProxy_AttachFor(&proxy, DS_KIND_PRIORITY, this, priority);
    // Opened after the attach calls, which take the proxy's address and may set it.
    DsOwnerScope owner(proxy);
    DsValue_Store(&values[count], value);
    DsValue_Store(&priorities[count], priority);
    ++count;
}

int32_t CDS_Priority::FindValue(const RValue* value) const {
    for (int32_t i = 0; i < count; ++i)
        if (DsValue_Compare(&values[i], value) == 0) return i;
    return -1;
}

int32_t CDS_Priority::Select(int32_t sign) const {
    if (count <= 0) return -1;
    int32_t selected = 0;
    for (int32_t i = 1; i < count; ++i) {
        int32_t c = DsValue_Compare(&priorities[i], &priorities[selected]);
        // The strict comparison keeps the earliest of equals: for priorities 5, 2, 2 a negative
        // sign selects position 1 and a positive one position 0.
        if ((sign < 0 && c < 0) || (sign > 0 && c > 0)) selected = i;
    }
    return selected;
}

int32_t CDS_Priority::SelectMin() const {
    return Select(-1);
}

int32_t CDS_Priority::SelectMax() const {
    return Select(1);
}

// The position is not checked; it must come from a search that did not return -1.
void CDS_Priority::ChangePriority(int32_t position, const RValue* priority) {
    DsProxy_AttachFor(&proxy, DS_KIND_PRIORITY, this, priority);
    DsOwnerScope owner(proxy);
    DsValue_Assign(&priorities[position], priority);
}

// Removing position 1 from A, B, C, D leaves A, D, C, so the order of entries is not kept.
void CDS_Priority::Remove(int32_t position, RValue* result) {
    if (result)
        DsValue_MoveOut(result, &values[position]);
    else
        DsValue_Clear(&values[position]);
    DsValue_Clear(&priorities[position]);
    int32_t last = count - 1;
    if (position != last) {
        // The bytes are moved without a store, so ownership moves with them. The old slots are
        // zeroed afterwards; otherwise two slots would hold the same value and it could be
        // released twice.
        std::memcpy(static_cast<void*>(&values[position]), &values[last], sizeof(RValue));
        std::memcpy(static_cast<void*>(&priorities[position]), &priorities[last], sizeof(RValue));
        std::memset(static_cast<void*>(&values[last]), 0, sizeof(RValue));
        std::memset(static_cast<void*>(&priorities[last]), 0, sizeof(RValue));
    }
    count = last;
}

void CDS_Priority::Clear() {
    // The old capacity tells the resize how many slots to release, so the capacities are set to 0
    // only afterwards.
    DsValueArray_Resize(&values, valueCapacity, 0);
    DsValueArray_Resize(&priorities, priorityCapacity, 0);
    count = 0;
    valueCapacity = 0;
    priorityCapacity = 0;
    DsProxy_Detach(&proxy);
}

void CDS_Priority::Copy(const CDS_Priority* source) {
    if (source == this) return;
    if (!DsValueArray_Resize(&values, valueCapacity, source->valueCapacity)) return;
    valueCapacity = source->valueCapacity;
    if (!DsValueArray_Resize(&priorities, priorityCapacity, source->priorityCapacity)) return;
    priorityCapacity = source->priorityCapacity;
    count = source->count;
    if (source->proxy) DsProxy_Attach(&proxy, DS_KIND_PRIORITY, this);
    // Runs over the whole capacity, not just count, and needs the proxy that was attached above.
    DsValueArray_CopyOver(values, source->values, valueCapacity, proxy);
    DsValueArray_CopyOver(priorities, source->priorities, priorityCapacity, proxy);
}

bool CDS_Priority::Reset(int32_t n) {
    Clear();
    if (!DsValueArray_Resize(&values, 0, n)) return false;
    valueCapacity = n;
    if (!DsValueArray_Resize(&priorities, 0, n)) return false;
    priorityCapacity = n;
    // Raised only once both arrays exist, so a failed reset leaves the queue empty.
    count = n;
    return true;
}

void CDS_Priority::MarkValues() const {
    DsValueArray_Mark(values, count);
    DsValueArray_Mark(priorities, count);
}
