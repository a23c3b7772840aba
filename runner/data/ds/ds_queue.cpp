// CDS_Queue: enqueue, dequeue with compaction, clear and copy.
#include "runner/data/ds/ds_queue.h"

#include "runner/core/values/rvalue.h"
#include "runner/data/ds/ds_gc_proxy.h"
#include "runner/data/ds/ds_kind.h"
#include "runner/data/ds/ds_value.h"
#include "runner/data/ds/ds_value_array.h"

#include <cstring>

namespace {

// Compaction starts once head has passed this many dead slots and half the used slots.
constexpr int32_t kCompactAfter = 16;

} // namespace

CDS_Queue::~CDS_Queue() {
    Clear();
    // Clear keeps the array and sets capacity to 0, so this second call is what frees it.
    DsValueArray_Resize(&values, 0, 0);
}

void CDS_Queue::Enqueue(const RValue* value) {
    // Slots before head are not reused here; only the compaction in Dequeue wins them back. After
    // a Clear both sides are 0, so the next enqueue comes through here and sizes the kept array to
    // 16.
    if (end == capacity) {
        if (!DsValueArray_Resize(&values, capacity, int64_t{end} + 16)) return;
        capacity = end + 16;
    }
    DsProxy_AttachFor(&proxy, DS_KIND_QUEUE, this, value);
    DsOwnerScope owner(proxy);
    DsValue_Store(&values[end], value);
    ++end;
}

bool CDS_Queue::Dequeue(RValue* result) {
    if (head >= end) return false;
    DsValue_MoveOut(result, &values[head]);
    ++head;
    if (head > kCompactAfter && head > end / 2) {
        // With 40 used slots this first happens when head reaches 21: the 19 live values move to
        // the front and the 21 slots behind them are zeroed.
        int32_t live = end - head;
        std::memmove(static_cast<void*>(values), &values[head],
                     sizeof(RValue) * static_cast<size_t>(live));
        // These slots may still hold the bytes of values that were moved, which must not be
        // released a second time.
        std::memset(static_cast<void*>(&values[live]), 0,
                    sizeof(RValue) * static_cast<size_t>(end - live));
        end = live;
        head = 0;
    }
    return true;
}

const RValue* CDS_Queue::Head() const {
    return head < end ? &values[head] : nullptr;
}

const RValue* CDS_Queue::Tail() const {
    return head < end ? &values[end - 1] : nullptr;
}

void CDS_Queue::Clear() {
    // The array stays; the next enqueue resizes it.
    DsValueArray_Clear(values, capacity);
    end = 0;
    head = 0;
    capacity = 0;
    DsProxy_Detach(&proxy);
}

void CDS_Queue::Copy(const CDS_Queue* source) {
    if (source == this) return;
    if (!DsValueArray_Resize(&values, capacity, source->capacity)) return;
    capacity = source->capacity;
    end = source->end;
    // Head is copied unchanged, so each value keeps its slot and the dead slots in front stay.
    head = source->head;
    if (source->proxy) DsProxy_Attach(&proxy, DS_KIND_QUEUE, this);
    DsValueArray_CopyOver(values, source->values, capacity, proxy);
}

// Leaves head and end at 0, so the new slots do not count as queued values yet.
bool CDS_Queue::Reset(int32_t newCapacity) {
    Clear();
    if (!DsValueArray_Resize(&values, 0, newCapacity)) return false;
    capacity = newCapacity;
    return true;
}

void CDS_Queue::MarkValues() const {
    // Skips the dead slots before head and the unused ones from end on.
    DsValueArray_Mark(values + head, end - head);
}
