// CDS_Stack: push, pop, clear and copy.
#include "runner/data/ds/ds_stack.h"

#include "runner/core/values/rvalue.h"
#include "runner/data/ds/ds_gc_proxy.h"
#include "runner/data/ds/ds_kind.h"
#include "runner/data/ds/ds_value.h"
#include "runner/data/ds/ds_value_array.h"

// Keeps a stack in one growing array whose live values are positions 0 to count - 1. Every change
// of size goes through DsValueArray_Resize, and capacity is updated only after it succeeds. A
// proxy is attached once a value needs it, and Clear detaches it.
CDS_Stack::~CDS_Stack() {
    Clear();
}

void CDS_Stack::Push(const RValue* value) {
    if (count == capacity) {
        // The sum is 64-bit so that a huge count is refused instead of wrapping. The pushed value
        // must not lie in this array, since growing may move it.
        if (!DsValueArray_Resize(&values, capacity, int64_t{count} + 16)) return;
        capacity = count + 16;
    }
    DsProxy_AttachFor(&proxy, DS_KIND_STACK, this, value);
    DsOwnerScope owner(proxy);
    DsValue_Store(&values[count], value);
    ++count;
}

bool CDS_Stack::Pop(RValue* result) {
    if (count <= 0) return false;
    --count;
    DsValue_MoveOut(result, &values[count]);
    return true;
}

const RValue* CDS_Stack::Top() const {
    return count > 0 ? &values[count - 1] : nullptr;
}

void CDS_Stack::Clear() {
    DsValueArray_Resize(&values, capacity, 0);
    // The resize above needs the old capacity to release every slot, so the fields are zeroed
    // after it.
    count = 0;
    capacity = 0;
    DsProxy_Detach(&proxy);
}

void CDS_Stack::Copy(const CDS_Stack* source) {
    if (source == this) return;
    if (!DsValueArray_Resize(&values, capacity, source->capacity)) return;
    capacity = source->capacity;
    count = source->count;
    if (source->proxy) DsProxy_Attach(&proxy, DS_KIND_STACK, this);
    DsValueArray_CopyOver(values, source->values, capacity, proxy);
}

bool CDS_Stack::Reset(int32_t n) {
    // If the resize below fails, the stack stays empty.
    Clear();
    if (!DsValueArray_Resize(&values, 0, n)) return false;
    capacity = n;
    count = n;
    return true;
}

void CDS_Stack::MarkValues() const {
    DsValueArray_Mark(values, count);
}
