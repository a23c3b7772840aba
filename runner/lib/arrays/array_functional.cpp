// The functional array built-ins: array_foreach, array_map, array_map_ext, array_filter,
// array_filter_ext, array_reduce, array_find_index, array_any, array_all and
// array_copy_while. The function gets a copy of each element of the range and its index.
#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/array_result.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/objects/held_value.h"
#include "runner/core/errors/error.h"
#include "runner/core/objects/script_call.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/rvalue_convert.h"
#include "runner/lib/arrays/array_rows.h"
#include "runner/lib/arrays/sequence_range.h"

#include <cstddef>
#include <vector>

namespace {

// One walk: the array, its range (the length read once, at the start) and the function.
struct Walk {
    RValueArray* array = nullptr;
    RValue* function = nullptr;
    SequenceRange range{0, 0, 1};
    VVObjectBase* self = nullptr;
    bool stopped = false; // a script exception is in flight

    // Calls f(arguments..., element, index) for step k into called; false once the walk must
    // end (the function could not run, or the array no longer holds the element).
    bool Call(int32_t k, CHeldValue& called, RValue* accumulator = nullptr) {
        int32_t i = range.At(k);
        if (stopped || i < 0 || i >= array->length) return false;
        RValue index{};
        index.val = i;
        RValue* element = array->Item(i);
        RValue* callArgs[3] = {accumulator, element, &index};
        RValue** first = accumulator ? callArgs : callArgs + 1;
        int32_t argc = accumulator ? 3 : 2;
        called.Reset();
        if (Method_CallIfCallable(self, called.Get(), function, argc, first) != 0) {
            stopped = true;
            return false;
        }
        return true;
    }

    // The truth of f(element, index); false also when the walk must end.
    bool Test(int32_t k, bool* ended) {
        CHeldValue called;
        if (!Call(k, called)) {
            *ended = true;
            return false;
        }
        return RValue_ToBool(called.Get());
    }
};

// Reads array (writable when asked), function and the range at rangePosition.
bool ReadWalk(Walk* walk, VVObjectBase* self, VVObjectBase* other, int32_t argc, RValue* args,
              bool inPlace, int32_t rangePosition) {
    walk->array = Arg_GetArray(args, 0, inPlace);
    if (!walk->array) return false;
    walk->function = Arg_GetMethod(args, 1, self, other);
    if (!walk->function) return false;
    walk->self = self;
    walk->range = SequenceRange_Read(args, argc, rangePosition, walk->array->length);
    return true;
}

void F_array_foreach(RValue*, VVObjectBase* self, VVObjectBase* other, int32_t argc, RValue* args) {
    Walk walk;
    if (!ReadWalk(&walk, self, other, argc, args, false, 2)) return;
    for (int32_t k = 0; k < walk.range.count; ++k) {
        CHeldValue called;
        if (!walk.Call(k, called)) break;
    }
}

// Element k of the new array is the result of the k-th call.
void F_array_map(RValue* result, VVObjectBase* self, VVObjectBase* other, int32_t argc,
                 RValue* args) {
    if (argc < 2) {
        Error_Report("array_map : requires at least 2 arguments");
        return;
    }
    Walk walk;
    if (!ReadWalk(&walk, self, other, argc, args, false, 2)) return;
    int32_t count = walk.range.count > 0 ? walk.range.count : 0;
    RValueArray* mapped = ArrayResult_Make(result, count);
    for (int32_t k = 0; k < count; ++k) {
        CHeldValue called;
        if (!walk.Call(k, called)) break;
        ArrayResult_Store(mapped, k, called.Get());
    }
}

// Each visited element becomes its call's result; the result is the number visited.
void F_array_map_ext(RValue* result, VVObjectBase* self, VVObjectBase* other, int32_t argc,
                     RValue* args) {
    Walk walk;
    if (!ReadWalk(&walk, self, other, argc, args, true, 2)) return;
    int32_t visited = 0;
    for (int32_t k = 0; k < walk.range.count; ++k) {
        CHeldValue called;
        if (!walk.Call(k, called)) break;
        ArrayResult_Store(walk.array, walk.range.At(k), called.Get());
        ++visited;
    }
    Result_SetReal(result, visited);
}

// The walk positions of the elements whose call was true, in walk order.
std::vector<int32_t> Kept(Walk& walk) {
    std::vector<int32_t> kept;
    for (int32_t k = 0; k < walk.range.count; ++k) {
        bool ended = false;
        bool truth = walk.Test(k, &ended);
        if (ended) break;
        if (truth) kept.push_back(walk.range.At(k));
    }
    return kept;
}

// Copies of the cells at the positions that the array still holds, as a new array.
void StorePositions(RValue* result, RValueArray* array, const std::vector<int32_t>& positions) {
    std::vector<int32_t> held;
    for (int32_t i : positions)
        if (i < array->length) held.push_back(i);
    RValueArray* out = ArrayResult_Make(result, static_cast<int32_t>(held.size()));
    for (size_t k = 0; k < held.size(); ++k)
        ArrayResult_Store(out, static_cast<int32_t>(k), array->Item(held[k]));
}

void F_array_filter(RValue* result, VVObjectBase* self, VVObjectBase* other, int32_t argc,
                    RValue* args) {
    Walk walk;
    if (!ReadWalk(&walk, self, other, argc, args, false, 2)) return;
    StorePositions(result, walk.array, Kept(walk));
}

// The kept elements are written back over the walk from its start; the result is their number
// and the length stays.
void F_array_filter_ext(RValue* result, VVObjectBase* self, VVObjectBase* other, int32_t argc,
                        RValue* args) {
    Walk walk;
    if (!ReadWalk(&walk, self, other, argc, args, true, 2)) return;
    std::vector<int32_t> kept = Kept(walk);
    int32_t written = 0;
    for (int32_t i : kept) {
        int32_t at = walk.range.At(written);
        if (i >= walk.array->length || at >= walk.array->length) break;
        ArrayResult_Store(walk.array, at, walk.array->Item(i));
        ++written;
    }
    Result_SetReal(result, written);
}

// With an initial value every element is visited; without one the first element of the walk
// starts the accumulator.
void F_array_reduce(RValue* result, VVObjectBase* self, VVObjectBase* other, int32_t argc,
                    RValue* args) {
    Walk walk;
    if (!ReadWalk(&walk, self, other, argc, args, false, 3)) return;
    int32_t k = 0;
    CHeldValue accumulator;
    if (argc >= 3) {
        RValue_Copy(accumulator.Get(), &args[2]);
    } else {
        if (walk.range.count <= 0) {
            Error_Report("array_reduce :: called with both empty array and no initial value");
            return;
        }
        RValue_Copy(accumulator.Get(), walk.array->Item(walk.range.At(0)));
        k = 1;
    }
    for (; k < walk.range.count; ++k) {
        CHeldValue called;
        if (!walk.Call(k, called, accumulator.Get())) break;
        *accumulator.Get() = *called.Get();
    }
    RValue_Copy(result, accumulator.Get());
}

// The step of the first call that answers `want`, or -1.
int32_t FirstAnswering(Walk& walk, bool want) {
    for (int32_t k = 0; k < walk.range.count; ++k) {
        bool ended = false;
        bool truth = walk.Test(k, &ended);
        if (ended) return -1;
        if (truth == want) return k;
    }
    return -1;
}

void F_array_find_index(RValue* result, VVObjectBase* self, VVObjectBase* other, int32_t argc,
                        RValue* args) {
    Walk walk;
    if (!ReadWalk(&walk, self, other, argc, args, false, 2)) return;
    int32_t k = FirstAnswering(walk, true);
    Result_SetReal(result, k < 0 ? -1 : walk.range.At(k));
}

void F_array_any(RValue* result, VVObjectBase* self, VVObjectBase* other, int32_t argc,
                 RValue* args) {
    Walk walk;
    if (!ReadWalk(&walk, self, other, argc, args, false, 2)) return;
    Result_SetBool(result, FirstAnswering(walk, true) >= 0);
}

void F_array_all(RValue* result, VVObjectBase* self, VVObjectBase* other, int32_t argc,
                 RValue* args) {
    Walk walk;
    if (!ReadWalk(&walk, self, other, argc, args, false, 2)) return;
    Result_SetBool(result, FirstAnswering(walk, false) < 0 && !walk.stopped);
}

// The elements before the first false call, as a new array.
void F_array_copy_while(RValue* result, VVObjectBase* self, VVObjectBase* other, int32_t argc,
                        RValue* args) {
    Walk walk;
    if (!ReadWalk(&walk, self, other, argc, args, false, 2)) return;
    std::vector<int32_t> positions;
    for (int32_t k = 0; k < walk.range.count; ++k) {
        bool ended = false;
        if (!walk.Test(k, &ended)) break;
        positions.push_back(walk.range.At(k));
    }
    StorePositions(result, walk.array, positions);
}

const BuiltinFunction kRows[] = {
    {"array_foreach", Builtin_Fixed<2, F_array_foreach>, -1},
    {"array_map", F_array_map, -1},
    {"array_map_ext", Builtin_Fixed<2, F_array_map_ext>, -1},
    {"array_filter", Builtin_Fixed<2, F_array_filter>, -1},
    {"array_filter_ext", Builtin_Fixed<2, F_array_filter_ext>, -1},
    {"array_reduce", Builtin_Fixed<2, F_array_reduce>, -1},
    {"array_find_index", Builtin_Fixed<2, F_array_find_index>, -1},
    {"array_any", Builtin_Fixed<2, F_array_any>, -1},
    {"array_all", Builtin_Fixed<2, F_array_all>, -1},
    {"array_copy_while", Builtin_Fixed<2, F_array_copy_while>, -1},
};

} // namespace

void ArrayFunctional_AddRows() {
    Function_AddRows(kRows);
}
