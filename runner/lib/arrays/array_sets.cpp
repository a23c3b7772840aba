// Array built-ins of sets: array_concat, array_union, array_intersection, array_unique and
// array_unique_ext. Elements are the same when their value hashes are.
#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/array_result.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/errors/error.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/rvalue_hash.h"
#include "runner/core/values/script_array.h"
#include "runner/lib/arrays/array_rows.h"
#include "runner/lib/arrays/sequence_range.h"

#include <cstddef>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// The result starts as an empty array and stays one when an argument is refused; the arrays
// of the arguments otherwise (a record-less array counts as empty).
bool ReadArrays(RValue* result, int32_t argc, RValue* args, const char* tooFew,
                std::vector<RValueArray*>* arrays) {
    if (argc < 2) {
        Error_Report("%s", tooFew);
        return false;
    }
    ArrayResult_Make(result, 0);
    for (int32_t i = 0; i < argc; ++i) {
        RValueArray* array = Arg_GetArray(args, i, false);
        if (!array && args[i].Kind() != VALUE_ARRAY) return false;
        arrays->push_back(array);
    }
    return true;
}

int32_t LengthOf(const RValueArray* array) {
    return array ? array->length : 0;
}

// Counted copies of the cells, in order, as the result array (the one already made, if any).
void StoreKept(RValue* result, const std::vector<const RValue*>& kept) {
    auto n = static_cast<int32_t>(kept.size());
    RValueArray* out =
        result->Kind() == VALUE_ARRAY && result->pRefArray ? result->pRefArray : nullptr;
    if (out)
        Array_SetLength(out, n);
    else
        out = ArrayResult_Make(result, n);
    for (size_t k = 0; k < kept.size(); ++k)
        ArrayResult_Store(out, static_cast<int32_t>(k), kept[k]);
}

void F_array_concat(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    std::vector<RValueArray*> arrays;
    if (!ReadArrays(result, argc, args, "array_concat :: needs at least 2 arguments to operate on",
                    &arrays))
        return;
    std::vector<const RValue*> kept;
    for (RValueArray* array : arrays)
        for (int32_t i = 0; i < LengthOf(array); ++i)
            kept.push_back(array->Item(i));
    StoreKept(result, kept);
}

void F_array_union(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    std::vector<RValueArray*> arrays;
    if (!ReadArrays(result, argc, args, "array_union :: needs at least 2 arguments to operate on",
                    &arrays))
        return;
    std::unordered_set<int64_t> seen;
    std::vector<const RValue*> kept;
    for (RValueArray* array : arrays)
        for (int32_t i = 0; i < LengthOf(array); ++i)
            if (seen.insert(RValue_Hash(array->Item(i))).second) kept.push_back(array->Item(i));
    StoreKept(result, kept);
}

// Each hash climbs one level per further argument it occurs in; the first argument's elements
// at the top level are taken once each.
void F_array_intersection(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                          RValue* args) {
    std::vector<RValueArray*> arrays;
    if (!ReadArrays(result, argc, args,
                    "array_intersection :: needs at least 2 arguments to operate on", &arrays))
        return;
    std::unordered_map<int64_t, int32_t> level;
    for (int32_t a = 1; a < argc; ++a) {
        RValueArray* array = arrays[size_t(a)];
        for (int32_t i = 0; i < LengthOf(array); ++i) {
            int64_t h = RValue_Hash(array->Item(i));
            if (a == 1) {
                level[h] = 1;
                continue;
            }
            auto found = level.find(h);
            if (found != level.end() && found->second == a - 1) found->second = a;
        }
    }
    std::vector<const RValue*> kept;
    RValueArray* first = arrays[0];
    for (int32_t i = 0; i < LengthOf(first); ++i) {
        auto found = level.find(RValue_Hash(first->Item(i)));
        if (found == level.end() || found->second != argc - 1) continue;
        kept.push_back(first->Item(i));
        found->second = -1;
    }
    StoreKept(result, kept);
}

// The walk positions of the first occurrence of each distinct element of the range.
std::vector<int32_t> DistinctWalk(RValueArray* array, const SequenceRange& range) {
    std::unordered_set<int64_t> seen;
    std::vector<int32_t> kept;
    for (int32_t k = 0; k < range.count; ++k)
        if (seen.insert(RValue_Hash(array->Item(range.At(k)))).second) kept.push_back(range.At(k));
    return kept;
}

void F_array_unique(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    RValueArray* array = Arg_GetArray(args, 0, false);
    if (!array) return;
    SequenceRange range = SequenceRange_Read(args, argc, 1, array->length);
    std::vector<const RValue*> kept;
    for (int32_t i : DistinctWalk(array, range))
        kept.push_back(array->Item(i));
    StoreKept(result, kept);
}

// The distinct elements are written back over the walk from its start; the result is their
// number and the length stays.
void F_array_unique_ext(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    RValueArray* array = Arg_GetArray(args, 0, true);
    if (!array) return;
    SequenceRange range = SequenceRange_Read(args, argc, 1, array->length);
    std::vector<int32_t> kept = DistinctWalk(array, range);
    for (size_t k = 0; k < kept.size(); ++k)
        ArrayResult_Store(array, range.At(static_cast<int32_t>(k)), array->Item(kept[k]));
    Result_SetReal(result, static_cast<double>(kept.size()));
}

const BuiltinFunction kRows[] = {
    {"array_concat", F_array_concat, -1},
    {"array_union", F_array_union, -1},
    {"array_intersection", F_array_intersection, -1},
    {"array_unique", Builtin_Fixed<1, F_array_unique>, -1},
    {"array_unique_ext", Builtin_Fixed<1, F_array_unique_ext>, -1},
};

} // namespace

void ArraySets_AddRows() {
    Function_AddRows(kRows);
}
