// Array built-ins that change an array's length in place: array_resize, array_push, array_pop,
// array_shift, array_insert, array_delete and array_copy.
#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/array_result.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/errors/error.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/script_array.h"
#include "runner/lib/arrays/array_rows.h"
#include "runner/lib/arrays/sequence_range.h"

#include <climits>
#include <cstring>

namespace {

// Releases the cells [from, to).
void ReleaseCells(RValueArray* array, int32_t from, int32_t to) {
    for (int32_t i = from; i < to; ++i)
        RValue_Free(array->Item(i));
}

// Removes count cells from first (already released), moving the later ones down.
void CloseGap(RValueArray* array, int32_t first, int32_t count) {
    int32_t after = array->length - first - count;
    if (after > 0)
        std::memmove(static_cast<void*>(array->Item(first)), array->Item(first + count),
                     sizeof(RValue) * static_cast<size_t>(after));
    array->length -= count;
}

// Negative sizes count as 0; removed cells are released, new ones hold the number 0.
void F_array_resize(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    RValueArray* array = Arg_GetArray(args, 0, true);
    int32_t size = Arg_GetInt32(args, 1);
    if (!array) return;
    if (size < 0) size = 0;
    if (size < array->length) ReleaseCells(array, size, array->length);
    Array_SetLength(array, size);
}

void F_array_push(RValue*, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    RValueArray* array = Arg_GetArray(args, 0, true);
    if (!array || argc < 2) return;
    int32_t n = array->length;
    if (!Array_SetLength(array, n + argc - 1)) return;
    CArrayOwnerScope owner(array->ownerStamp);
    for (int32_t k = 1; k < argc; ++k)
        ArrayResult_Store(array, n + k - 1, &args[k]);
}

// The removed cell is copied into the result and then released.
void RemoveInto(RValue* result, RValueArray* array, int32_t i) {
    RValue_Copy(result, array->Item(i));
    RValue_Free(array->Item(i));
    CloseGap(array, i, 1);
}

void F_array_pop(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    RValueArray* array = Arg_GetArray(args, 0, true);
    if (array && array->length > 0) RemoveInto(result, array, array->length - 1);
}

void F_array_shift(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    RValueArray* array = Arg_GetArray(args, 0, true);
    if (array && array->length > 0) RemoveInto(result, array, 0);
}

// A negative index counts from the end (limited to minus the length); past the end the gap is
// padded with the number 0.
void F_array_insert(RValue*, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    if (argc < 3) {
        Error_Report("array_insert :: takes at least 3 arguments.");
        return;
    }
    RValueArray* array = Arg_GetArray(args, 0, true);
    int32_t index = Arg_GetInt32(args, 1);
    if (!array) return;
    int32_t n = array->length;
    if (index < -n) index = -n;
    if (index < 0) index += n;
    int32_t k = argc - 2;
    int64_t grown = int64_t(index > n ? index : n) + k;
    if (grown > INT_MAX - 1 || !Array_SetLength(array, static_cast<int32_t>(grown))) return;
    if (index < n) {
        std::memmove(static_cast<void*>(array->Item(index + k)), array->Item(index),
                     sizeof(RValue) * static_cast<size_t>(n - index));
        std::memset(static_cast<void*>(array->Item(index)), 0, sizeof(RValue) * size_t(k));
    }
    CArrayOwnerScope owner(array->ownerStamp);
    for (int32_t j = k - 1; j >= 0; --j)
        ArrayResult_Store(array, index + j, &args[2 + j]);
}

// The run follows the range convention with the index as offset and the count as length.
void F_array_delete(RValue*, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    if (argc < 3) {
        Error_Report("array_delete :: takes 3 arguments.");
        return;
    }
    RValueArray* array = Arg_GetArray(args, 0, true);
    double index = Arg_GetReal(args, 1);
    double count = Arg_GetReal(args, 2);
    if (!array) return;
    SequenceRange range = SequenceRange_Make(index, count, array->length);
    if (range.count <= 0) return;
    int32_t first = range.Lowest();
    ReleaseCells(array, first, first + range.count);
    CloseGap(array, first, range.count);
}

// Destination element t + k receives walked source element k, written from the last k down,
// each source element read just before its write.
void F_array_copy(RValue*, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    if (argc != 5) {
        Error_Report("array_copy :: takes 5 arguments");
        return;
    }
    RValueArray* destination = Arg_GetArray(args, 0, true);
    int32_t t = Arg_GetInt32(args, 1);
    RValueArray* source = Arg_GetArray(args, 2, false);
    double offset = Arg_GetReal(args, 3);
    double length = Arg_GetReal(args, 4);
    if (!destination || !source) return;
    SequenceRange range = SequenceRange_Make(offset, length, source->length);
    int32_t n = destination->length;
    if (t < -n) t = -n;
    if (t < 0) t += n;
    if (range.count <= 0) return;
    int64_t needed = int64_t(t) + range.count;
    if (needed > INT_MAX - 1) return;
    if (needed > n && !Array_SetLength(destination, static_cast<int32_t>(needed))) return;
    for (int32_t k = range.count - 1; k >= 0; --k)
        ArrayResult_Store(destination, t + k, source->Item(range.At(k)));
}

const BuiltinFunction kRows[] = {
    {"array_resize", Builtin_Fixed<2, F_array_resize>, 2},
    {"array_push", Builtin_Fixed<1, F_array_push>, -1},
    {"array_pop", Builtin_Fixed<1, F_array_pop>, 1},
    {"array_shift", Builtin_Fixed<1, F_array_shift>, 1},
    {"array_insert", F_array_insert, -1},
    {"array_delete", F_array_delete, 3},
    {"array_copy", F_array_copy, 5},
};

} // namespace

void ArrayStructure_AddRows() {
    Function_AddRows(kRows);
}
