// Array built-ins that look for values: array_contains, array_contains_ext and
// array_get_index. Elements equal values when the value comparison with the math epsilon
// gives 0.
#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/rvalue_compare.h"
#include "runner/lib/arrays/array_rows.h"
#include "runner/lib/arrays/sequence_range.h"

namespace {

bool Equal(const RValue* a, const RValue* b) {
    return RValue_Compare(a, b, g_MathEpsilon, false) == 0;
}

// The step of the first element of the range equal to the value, or -1.
int32_t FindInRange(RValueArray* array, const SequenceRange& range, const RValue* value) {
    for (int32_t k = 0; k < range.count; ++k)
        if (Equal(array->Item(range.At(k)), value)) return k;
    return -1;
}

void F_array_contains(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    RValueArray* array = Arg_GetArray(args, 0, false);
    if (!array) return;
    SequenceRange range = SequenceRange_Read(args, argc, 2, array->length);
    Result_SetBool(result, FindInRange(array, range, &args[1]) >= 0);
}

// Without require-all: some element equals some value. With it: the number of elements equal
// to some value is the number of values. An empty values array gives true.
void F_array_contains_ext(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                          RValue* args) {
    RValueArray* array = Arg_GetArray(args, 0, false);
    if (!array) return;
    RValueArray* values = Arg_GetArray(args, 1, false);
    if (!values && args[1].Kind() != VALUE_ARRAY) return;
    bool requireAll = argc > 2 && Arg_GetBool(args, 2);
    SequenceRange range = SequenceRange_Read(args, argc, 3, array->length);
    int32_t valueCount = values ? values->length : 0;
    if (valueCount == 0) {
        Result_SetBool(result, true);
        return;
    }
    int32_t matched = 0;
    for (int32_t k = 0; k < range.count; ++k) {
        const RValue* element = array->Item(range.At(k));
        bool equal = false;
        for (int32_t v = 0; v < valueCount && !equal; ++v)
            equal = Equal(element, values->Item(v));
        if (!equal) continue;
        if (!requireAll) {
            Result_SetBool(result, true);
            return;
        }
        ++matched;
    }
    Result_SetBool(result, requireAll && matched == valueCount);
}

void F_array_get_index(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    RValueArray* array = Arg_GetArray(args, 0, false);
    if (!array) return;
    SequenceRange range = SequenceRange_Read(args, argc, 2, array->length);
    int32_t k = FindInRange(array, range, &args[1]);
    Result_SetReal(result, k < 0 ? -1 : range.At(k));
}

const BuiltinFunction kRows[] = {
    {"array_contains", Builtin_Fixed<2, F_array_contains>, -1},
    {"array_contains_ext", Builtin_Fixed<2, F_array_contains_ext>, -1},
    {"array_get_index", Builtin_Fixed<2, F_array_get_index>, -1},
};

} // namespace

void ArraySearch_AddRows() {
    Function_AddRows(kRows);
}
