// Script arrays: records owned by collected holders, copied before a write when shared.
#include "runner/core/values/script_array.h"

#include "runner/core/errors/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/gc/gc_array_thing.h"
#include "runner/core/gc/gc_owner_stack.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/variables/global_object.h"

#include <climits>
#include <cstring>

// Creates arrays together with their collected holders and decides when a write needs a private
// copy. A write goes through Array_GetWritableElement, which turns a non-array into a new array or
// lets Array_CopyIfShared swap a shared one for a copy, then grows it to reach the index. A read
// through Array_GetElement neither copies nor grows. The stamp and count kept in the array,
// compared with the two globals here, settle whether a copy is made.
bool g_ArrayCopyOnWrite = true;
int64_t g_ArrayOwnerStamp = 0;

namespace {

// The object new arrays are stored into: the top of the owner stack, else the global object.
VVObjectBase* CurrentOwner() {
    VVObjectBase* top = GCOwner_Top();
    return top ? top : g_GlobalObject;
}

} // namespace

RValueArray* Array_Create() {
    auto* holder = new GCArrayThing();
    RValueArray* array = holder->array;
    if (g_ArrayCopyOnWrite) {
        array->refCount = 1;
        array->ownerStamp = 0;
    }
    return array;
}

bool Array_SetLength(RValueArray* array, int32_t length) {
    if (length < 0) return false;
    if (length <= array->length) {
        array->length = length;
        return true;
    }
    // The length is widened before the multiplication so the byte count cannot overflow 32 bits.
    // The array's fields change only once the block is obtained.
    auto* items = static_cast<RValue*>(
        MM_REALLOC(array->items, static_cast<uint64_t>(length) * sizeof(RValue)));
    if (!items) return false;
    // Clearing starts at the old length: growing from 3 to 5 zeroes cells 3 and 4 and leaves 0 to
    // 2 alone.
    std::memset(static_cast<void*>(items + array->length), 0,
                static_cast<size_t>(length - array->length) * sizeof(RValue));
    array->items = items;
    array->length = length;
    return true;
}

RValueArray* Array_CreateCopy(RValueArray* source, int64_t stamp, int32_t first, int32_t count) {
    RValueArray* copy = Array_Create();
    copy->ownerStamp = stamp;
    // With length 5, first 2 and count INT_MAX, 3 cells are available and copied. A first beyond
    // the end makes this negative, which leaves the copy empty.
    int32_t available = source->length - (first < 0 ? 0 : first);
    if (first < 0) first = 0;
    if (count == INT_MAX || count > available) count = available;
    if (count > 0 && Array_SetLength(copy, count)) {
        GCOwner_Push(copy->owner);
        for (int32_t i = 0; i < count; ++i)
            RValue_Copy(copy->Item(i), source->Item(first + i));
        GCOwner_Pop(1);
    }
    // The caller's reference moves from the source to the copy, so the caller must replace its own
    // pointer, as Array_CopyIfShared does.
    if (g_ArrayCopyOnWrite) --source->refCount;
    return copy;
}

RValueArray* Array_MakeNew(RValue* value) {
    return Array_MakeNew(value, CurrentOwner());
}

RValueArray* Array_MakeNew(RValue* value, VVObjectBase* holder) {
    RValue_Free(value);
    RValueArray* array = Array_Create();
    array->ownerStamp = g_ArrayOwnerStamp;
    // The flags stay: a member cell keeps its attribute bits.
    value->pRefArray = array;
    value->kind = VALUE_ARRAY;
    GC_WriteBarrier(holder, array->owner);
    return array;
}

void Array_CopyIfShared(RValue* value) {
    RValueArray* array = value->pRefArray;
    // With current stamp 7, an array stamped 7 is written in place whatever its count, while one
    // stamped 0 with count 2 is copied. The copy takes stamp 7, so the next write under that stamp
    // does not copy again.
    if (!g_ArrayCopyOnWrite || array->ownerStamp == g_ArrayOwnerStamp || array->refCount == 1)
        return;
    RValueArray* copy = Array_CreateCopy(array, g_ArrayOwnerStamp, 0, INT_MAX);
    value->pRefArray = copy;
    GC_WriteBarrier(CurrentOwner(), copy->owner);
}

RValue* Array_GetWritableElement(RValue* value, int32_t index) {
    if (value->Kind() != VALUE_ARRAY || !value->pRefArray)
        Array_MakeNew(value);
    else
        Array_CopyIfShared(value);
    RValueArray* array = value->pRefArray;
    if (array->flags & ARRAY_FLAG_IMMUTABLE) Error_Report("Unable to write to immutable array");
    if (index < 0) return nullptr;
    // INT_MAX is refused before index + 1 can overflow. Index 4 in an array of length 2 sets the
    // length to 5.
    if (index >= array->length && (index == INT_MAX || !Array_SetLength(array, index + 1)))
        return nullptr;
    return array->Item(index);
}

RValue* Array_GetElement(RValue* value, int32_t index) {
    if (value->Kind() == VALUE_UNSET) {
        Error_Report("ARRAY argument is unset");
        return nullptr;
    }
    if (value->Kind() != VALUE_ARRAY || !value->pRefArray) return nullptr;
    RValueArray* array = value->pRefArray;
    if (index < 0 || index >= array->length) return nullptr;
    return array->Item(index);
}
