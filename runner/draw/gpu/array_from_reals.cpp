// Arrays of reals as built-in results.
#include "runner/draw/gpu/array_from_reals.h"

#include "runner/code/builtins/array_result.h"
#include "runner/core/values/rvalue_array.h"

void CreateArrayFromReals(RValue* result, const double* values, int32_t n) {
    RValueArray* array = ArrayResult_Make(result, n);
    // The loop stops at the shorter of n and the array's length, so an array made smaller than n
    // is not written past its end.
    for (int32_t i = 0; i < n && i < array->length; ++i) {
        RValue* cell = array->Item(i);
        cell->val = values[i];
        cell->kind = VALUE_REAL;
        cell->flags = 0;
    }
}
