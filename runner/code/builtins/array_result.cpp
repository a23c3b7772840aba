// New arrays of the built-ins and the counted stores into their cells.
#include "runner/code/builtins/array_result.h"

#include "runner/core/gc/gc_array_thing.h"
#include "runner/core/gc/gc_owner_stack.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/script_array.h"

// Built-ins create an array here, then fill it by index or by appending. Appending grows the array
// by one cell and goes through the indexed store, so both ways share its range check and its owner
// handling.
RValueArray* ArrayResult_Make(RValue* value, int32_t n) {
    RValueArray* array = Array_MakeNew(value);
    if (n > 0) Array_SetLength(array, n);
    return array;
}

void ArrayResult_Store(RValueArray* array, int32_t i, const RValue* source) {
    if (i < 0 || i >= array->length) return;
    // The array's holder has to be on the owner stack while the cell is assigned, and the pop
    // below pairs with this push.
    GCOwner_Push(array->owner);
    *array->Item(i) = *source;
    GCOwner_Pop(1);
}

void ArrayResult_Append(RValueArray* array, const RValue* source) {
    int32_t i = array->length;
    if (!Array_SetLength(array, i + 1)) return;
    ArrayResult_Store(array, i, source);
}
