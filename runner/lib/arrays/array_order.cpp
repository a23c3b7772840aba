// Array built-ins of order: array_equals, array_sort, array_shuffle, array_shuffle_ext,
// array_reverse and array_reverse_ext.
#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/array_result.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/objects/held_value.h"
#include "runner/core/errors/error.h"
#include "runner/core/objects/script_call.h"
#include "runner/core/util/random.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/rvalue_compare.h"
#include "runner/core/values/rvalue_convert.h"
#include "runner/lib/arrays/array_rows.h"
#include "runner/lib/arrays/array_sort.h"
#include "runner/lib/arrays/sequence_range.h"

#include <cstring>
#include <utility>
#include <vector>

namespace {

using ArrayPair = std::pair<const RValueArray*, const RValueArray*>;

// Lengths, then the elements in order: nested arrays by this comparison, others by the value
// comparison with the epsilon. A pair already being compared further up counts as equal, so
// arrays that hold themselves end.
bool Array_Compare(const RValueArray* a, const RValueArray* b, std::vector<ArrayPair>& open) {
    if (a == b) return true;
    if (!a || !b) return (a ? a->length : 0) == (b ? b->length : 0);
    if (a->length != b->length) return false;
    for (const ArrayPair& pair : open)
        if (pair.first == a && pair.second == b) return true;
    open.emplace_back(a, b);
    bool equal = true;
    for (int32_t i = 0; equal && i < a->length; ++i) {
        const RValue* x = &a->items[i];
        const RValue* y = &b->items[i];
        if (x->Kind() == VALUE_ARRAY && y->Kind() == VALUE_ARRAY)
            equal = Array_Compare(x->pRefArray, y->pRefArray, open);
        else
            equal = RValue_Compare(x, y, g_MathEpsilon, false) == 0;
    }
    open.pop_back();
    return equal;
}

void F_array_equals(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    if (argc != 2) {
        Error_Report("array_equals :: takes 2 arguments");
        return;
    }
    RValueArray* a = Arg_GetArray(args, 0, false);
    if (!a && args[0].Kind() != VALUE_ARRAY) return;
    RValueArray* b = Arg_GetArray(args, 1, false);
    if (!b && args[1].Kind() != VALUE_ARRAY) return;
    std::vector<ArrayPair> open;
    Result_SetBool(result, Array_Compare(a, b, open));
}

// Cells that cannot be ordered (the comparison's -2) count as smaller.
int32_t Array_SortAscending(const RValue* a, const RValue* b) {
    return RValue_Compare(a, b, g_MathEpsilon, false);
}

int32_t Array_SortDescending(const RValue* a, const RValue* b) {
    return -RValue_Compare(a, b, g_MathEpsilon, false);
}

// The function's result as a 32-bit integer; after a script exception every pair compares
// equal and the function is not called again.
struct FunctionOrder {
    VVObjectBase* self;
    RValue* function;
    bool stopped = false;

    int32_t operator()(const RValue* a, const RValue* b) {
        if (stopped) return 0;
        RValue* callArgs[2] = {const_cast<RValue*>(a), const_cast<RValue*>(b)};
        CHeldValue called;
        if (Method_CallIfCallable(self, called.Get(), function, 2, callArgs) != 0) {
            stopped = true;
            return 0;
        }
        return RValue_ToInt32(called.Get());
    }
};

// Counted copies of an array's cells, released with the scope.
struct CountedCells {
    std::vector<RValue> cells;

    explicit CountedCells(RValueArray* array) : cells(static_cast<size_t>(array->length)) {
        for (int32_t i = 0; i < array->length; ++i)
            RValue_CopyInto(&cells[size_t(i)], array->Item(i));
    }
    ~CountedCells() {
        for (RValue& cell : cells)
            RValue_Free(&cell);
    }
    CountedCells(const CountedCells&) = delete;
    CountedCells& operator=(const CountedCells&) = delete;
};

// Sorted from counted copies, so whatever the function does to the array the cells stay
// sound; the sorted values are then assigned to the cells the array still has.
void Array_SortByFunction(RValueArray* array, VVObjectBase* self, RValue* function) {
    CountedCells copies(array);
    auto n = static_cast<int32_t>(copies.cells.size());
    FunctionOrder order{self, function};
    ArraySort_Cells(copies.cells.data(), n, order);
    int32_t kept = array->length < n ? array->length : n;
    for (int32_t i = 0; i < kept; ++i)
        ArrayResult_Store(array, i, &copies.cells[size_t(i)]);
}

void F_array_sort(RValue*, VVObjectBase* self, VVObjectBase* other, int32_t, RValue* args) {
    RValueArray* array = Arg_GetArray(args, 0, true);
    if (!array) return;
    if (args[1].Kind() == VALUE_BOOL) {
        bool ascending = args[1].val != 0;
        ArraySort_Cells(array->items, array->length,
                        ascending ? Array_SortAscending : Array_SortDescending);
        return;
    }
    RValue* function = Arg_GetMethod(args, 1, self, other);
    if (function) Array_SortByFunction(array, self, function);
}

// 8 x count swaps of the i-th and j-th cells (i drawn before j), 16 x count draws.
void ShuffleCells(RValue* cells, int32_t count) {
    for (int64_t s = 0; s < int64_t(count) * 8; ++s) {
        int32_t i = Random_Int(count);
        int32_t j = Random_Int(count);
        RValue aside;
        std::memcpy(static_cast<void*>(&aside), &cells[i], sizeof(RValue));
        std::memcpy(static_cast<void*>(&cells[i]), &cells[j], sizeof(RValue));
        std::memcpy(static_cast<void*>(&cells[j]), &aside, sizeof(RValue));
    }
}

// The range's cells in ascending array order, shuffled, in a new array.
void F_array_shuffle(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    RValueArray* array = Arg_GetArray(args, 0, false);
    if (!array) return;
    SequenceRange range = SequenceRange_Read(args, argc, 1, array->length);
    int32_t count = range.count > 0 ? range.count : 0;
    RValueArray* shuffled = ArrayResult_Make(result, count);
    for (int32_t k = 0; k < count; ++k)
        ArrayResult_Store(shuffled, k, array->Item(range.Lowest() + k));
    if (count > 0) ShuffleCells(shuffled->items, count);
}

void F_array_shuffle_ext(RValue*, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    RValueArray* array = Arg_GetArray(args, 0, true);
    if (!array) return;
    SequenceRange range = SequenceRange_Read(args, argc, 1, array->length);
    if (range.count > 0) ShuffleCells(array->Item(range.Lowest()), range.count);
}

// The range's cells in reverse walk order, in a new array.
void F_array_reverse(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    RValueArray* array = Arg_GetArray(args, 0, false);
    if (!array) return;
    SequenceRange range = SequenceRange_Read(args, argc, 1, array->length);
    int32_t count = range.count > 0 ? range.count : 0;
    RValueArray* reversed = ArrayResult_Make(result, count);
    for (int32_t k = 0; k < count; ++k)
        ArrayResult_Store(reversed, k, array->Item(range.At(count - 1 - k)));
}

// Reverses the range in place; the result is the number of cells in it.
void F_array_reverse_ext(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    RValueArray* array = Arg_GetArray(args, 0, true);
    if (!array) return;
    SequenceRange range = SequenceRange_Read(args, argc, 1, array->length);
    int32_t count = range.count > 0 ? range.count : 0;
    RValue* cells = count > 0 ? array->Item(range.Lowest()) : nullptr;
    for (int32_t a = 0, b = count - 1; a < b; ++a, --b) {
        RValue aside;
        std::memcpy(static_cast<void*>(&aside), &cells[a], sizeof(RValue));
        std::memcpy(static_cast<void*>(&cells[a]), &cells[b], sizeof(RValue));
        std::memcpy(static_cast<void*>(&cells[b]), &aside, sizeof(RValue));
    }
    Result_SetReal(result, count);
}

const BuiltinFunction kRows[] = {
    {"array_equals", F_array_equals, 2},
    {"array_sort", Builtin_Fixed<2, F_array_sort>, 2},
    {"array_shuffle", Builtin_Fixed<1, F_array_shuffle>, -1},
    {"array_shuffle_ext", Builtin_Fixed<1, F_array_shuffle_ext>, -1},
    {"array_reverse", Builtin_Fixed<1, F_array_reverse>, -1},
    {"array_reverse_ext", Builtin_Fixed<1, F_array_reverse_ext>, -1},
};

} // namespace

void ArrayOrder_AddRows() {
    Function_AddRows(kRows);
}
