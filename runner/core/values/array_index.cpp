// Indexed access: copy-on-write before writes, growth on write, the index-error record, and
// property objects read through their getter and written through their setter.
#include "runner/core/values/array_index.h"

#include "runner/core/errors/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/gc/gc_array_thing.h"
#include "runner/core/gc/gc_owner_stack.h"
#include "runner/core/gc/owner_scope.h"
#include "runner/core/objects/script_function.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/values/script_array.h"
#include "runner/core/variables/global_object.h"
#include "runner/core/variables/variable_access.h"

#include <climits>

// Reads and writes a cell either whole, when the index is ARRAY_INDEX_NONE, or by array element.
// RValue_GetIndexed yields a value for a read and a pointer to the element for a write;
// RValue_SetIndexed readies the cell's array and lets Array_SetElement store into it. Property
// objects met on the way divert to PropertyRead or ElementStore, which call script functions.
// Owner stamps decide whether RValue_GetIndexed copies an array before growing it, and an index
// that can't be served is noted in VariableIndexOutOfRange.
IndexErrorRecord VariableIndexOutOfRange{};
// Set when RValue_GetIndexed hands out an element pointer; a plain read leaves the previous owner
// here.
VVObjectBase* g_ArrayElementOwner = nullptr;

namespace {

// Fixed slots of a property object.
constexpr int32_t kPropertySelf = 0;
constexpr int32_t kPropertyGetter = 1;
constexpr int32_t kPropertySetter = 2;

VVObjectBase* PropertyOf(const RValue* cell) {
    if (cell->Kind() != VALUE_OBJECT || !cell->pObj) return nullptr;
    return cell->pObj->kind == OBJECT_KIND_PROPERTY ? cell->pObj : nullptr;
}

// A getter or setter of the property, or null when it has none.
ScriptFunction PropertyFunction(VVObjectBase* property, int32_t slot) {
    // The count must exceed the slot number: with slotCount 2 a property can have a getter in slot
    // 1 but no setter in slot 2.
    if (!property->slots || property->slotCount <= slot) return nullptr;
    return reinterpret_cast<ScriptFunction>(property->slots[slot].ptr);
}

// The property's bound self, else the caller's; reports when there is neither.
VVObjectBase* PropertySelf(VVObjectBase* property, VVObjectBase* self) {
    // Slot 0 is read without a check, so call this only after PropertyFunction has returned a
    // function, which proves that the slots exist.
    auto* bound = static_cast<VVObjectBase*>(property->slots[kPropertySelf].ptr);
    if (bound) return bound;
    if (!self) Error_Report("Dynamically bound property called with NULL self");
    return self;
}

void PropertyRead(VVObjectBase* property, RValue* result, VVObjectBase* self, int32_t index) {
    ScriptFunction getter = PropertyFunction(property, kPropertyGetter);
    if (!getter) {
        Error_Report("Unable to get property");
        return;
    }
    VVObjectBase* target = PropertySelf(property, self);
    // The getter is not run on a prototype, and result keeps whatever it held before the call.
    if (!target || target->kind == OBJECT_KIND_PROTOTYPE) return;
    RValue argument{};
    argument.v64 = index;
    argument.kind = VALUE_INT64;
    RValue* arguments[1] = {&argument};
    getter(target, target, result, 1, arguments);
    // The getter may return a collected array or object, so it is reported to the write barrier
    // against the current top owner. An array is reported through its owner object.
    switch (result->Kind()) {
    case VALUE_ARRAY:
        if (result->pRefArray) GC_WriteBarrier(GCOwner_Top(), result->pRefArray->owner);
        break;
    case VALUE_OBJECT:
    case VALUE_ACCESSOR:
        GC_WriteBarrier(GCOwner_Top(), result->pObj);
        break;
    default:
        break;
    }
}

// Puts the source into the cell, or hands it to the setter of a property in the cell.
void ElementStore(RValue* cell, const RValue* source, VVObjectBase* self, int32_t index) {
    VVObjectBase* property = PropertyOf(cell);
    if (!property) {
        if (cell != source) *cell = *source;
        return;
    }
    ScriptFunction setter = PropertyFunction(property, kPropertySetter);
    if (!setter) {
        Error_Report("Unable to set property");
        return;
    }
    VVObjectBase* target = PropertySelf(property, self);
    if (!target) return;
    RValue argument{};
    argument.v64 = index;
    argument.kind = VALUE_INT64;
    RValue* arguments[2] = {const_cast<RValue*>(source), &argument};
    // The setter needs somewhere to put a return value; it is dropped and freed after the call.
    RValue result{};
    result.kind = VALUE_UNDEFINED;
    setter(target, target, &result, 1, arguments);
    RValue_Free(&result);
}

void SetIndexError(int32_t index, const RValueArray* array) {
    VariableIndexOutOfRange = IndexErrorRecord{1, index, 0, array ? array->length : 0, -1};
}

// The object that holds the cell being prepared for writing: the variable's owner during a
// variable read, else the global object.
VVObjectBase* CellHolder() {
    return CurrentVariableOwner ? CurrentVariableOwner : g_GlobalObject;
}

void StampIfUnowned(RValueArray* array) {
    // A stamp of 0 means no owner yet, and the first access claims the array for the current
    // stamp.
    if (array && array->ownerStamp == 0) array->ownerStamp = g_ArrayOwnerStamp;
}

} // namespace

bool RValue_GetIndexed(RValue* result, RValue* cell, VVObjectBase* self, int32_t index,
                       bool forWrite, bool grow) {
    if (index == ARRAY_INDEX_NONE) {
        if (VVObjectBase* property = PropertyOf(cell)) {
            PropertyRead(property, result, self, index);
            return true;
        }
        // Stamped before the value is handed on, so a later growing write under another stamp sees
        // the difference and copies.
        if (cell->Kind() == VALUE_ARRAY && g_ArrayCopyOnWrite) StampIfUnowned(cell->pRefArray);
        *result = *cell;
        return true;
    }
    if (cell->Kind() != VALUE_ARRAY) {
        if (!forWrite) {
            if (VVObjectBase* property = PropertyOf(cell)) {
                PropertyRead(property, result, self, index);
                return true;
            }
            // The whole cell is handed back and the result is true, so this case leaves no index
            // error record.
            Error_Report("trying to index a variable which is not an array");
            *result = *cell;
            return true;
        }
        Array_MakeNew(cell, CellHolder());
    } else if (forWrite && !cell->pRefArray) {
        Array_MakeNew(cell, CellHolder());
    }
    // This must precede the stamp comparison below: an unowned array takes the current stamp and
    // is then changed in place instead of being copied.
    StampIfUnowned(cell->pRefArray);
    if (forWrite && grow && index >= 0) {
        // Copied before growing, so the other holders of a shared array keep its length.
        RValueArray* array = cell->pRefArray;
        if (g_ArrayCopyOnWrite && array->ownerStamp != g_ArrayOwnerStamp) {
            cell->pRefArray = Array_CreateCopy(array, g_ArrayOwnerStamp, 0, INT_MAX);
            // The holder now refers to a new array, which the collector has to learn about.
            GC_WriteBarrier(CellHolder(), cell->pRefArray->owner);
        }
        // Index 5 in an array of length 3 sets the length to 6. INT_MAX is left out because index
        // + 1 would overflow; it ends as an index error below.
        if (index >= cell->pRefArray->length && index < INT_MAX)
            Array_SetLength(cell->pRefArray, index + 1);
    }
    // Fetched again because the copy above may have replaced the cell's array. It can still be
    // null on a read, which counts as out of range.
    RValueArray* array = cell->pRefArray;
    if (array && index >= 0 && index < array->length) {
        RValue* element = array->Item(index);
        if (!forWrite) {
            if (VVObjectBase* property = PropertyOf(element)) {
                // The index was used up in choosing the element, so the getter is told there is
                // none.
                PropertyRead(property, result, self, ARRAY_INDEX_NONE);
                return true;
            }
            *result = *element;
            return true;
        }
        // An element wanted for writing is made an array if it isn't one, so that a further index
        // can be applied to it.
        if (element->Kind() != VALUE_ARRAY) Array_MakeNew(element, array->owner);
        RValue_Free(result);
        // The result points into the array's own storage, so it is good only until the items move,
        // as they can when the length changes.
        result->ptr = element;
        result->flags = 0;
        result->kind = VALUE_PTR;
        g_ArrayElementOwner = array->owner;
        return true;
    }
    SetIndexError(index, array);
    RValue_Free(result);
    // A failed access still leaves a defined value, the real number 0, next to the false return.
    result->val = 0;
    result->flags = 0;
    result->kind = VALUE_REAL;
    return false;
}

// Expects a cell whose pRefArray is meaningful, as the kind is not checked, and does no
// copy-on-write itself: RValue_SetIndexed has done both beforehand.
void Array_SetElement(RValue* arrayValue, const RValue* source, VVObjectBase* self, int32_t index) {
    if (!arrayValue->pRefArray) Array_MakeNew(arrayValue);
    RValueArray* array = arrayValue->pRefArray;
    StampIfUnowned(array);
    if (array->flags & ARRAY_FLAG_IMMUTABLE) Error_Report("Unable to write to immutable array");
    if (index < 0) {
        SetIndexError(index, array);
        return;
    }
    if (index >= array->length) {
        // A source inside the old cells moves with them.
        auto from = reinterpret_cast<uintptr_t>(array->items);
        auto at = reinterpret_cast<uintptr_t>(source);
        // Must be worked out before the resize, while the old address and length still hold. An
        // empty array without items gives false.
        bool inside = from && at >= from && at < from + sizeof(RValue) * uintptr_t(array->length);
        if (index == INT_MAX || !Array_SetLength(array, index + 1)) return;
        // A source that was the old items[2] is found again as items[2] of the resized array.
        if (inside) source = array->items + (at - from) / sizeof(RValue);
    }
    // The scope for the array's owner stays open through the store, including a setter call.
    COwnerScope owner(array->owner);
    ElementStore(array->Item(index), source, self, index);
}

void RValue_SetIndexed(RValue* cell, const RValue* source, VVObjectBase* self, int32_t index) {
    if (index == ARRAY_INDEX_NONE) {
        if (cell->Kind() != VALUE_ARRAY || PropertyOf(cell)) {
            ElementStore(cell, source, self, index);
            return;
        }
        // Stamped before the assignment, so the array already has an owner stamp when a second
        // cell comes to hold it.
        if (source->Kind() == VALUE_ARRAY) StampIfUnowned(source->pRefArray);
        *cell = *source;
        return;
    }
    // An indexed write to a property goes to its setter with the index.
    if (PropertyOf(cell)) {
        // Tested before the array preparation below, which would otherwise turn the property's
        // cell into an array and the setter would not be called.
        ElementStore(cell, source, self, index);
        return;
    }
    if (cell->Kind() != VALUE_ARRAY || !cell->pRefArray)
        Array_MakeNew(cell);
    else
        Array_CopyIfShared(cell);
    Array_SetElement(cell, source, self, index);
}
