// Maths built-ins over argument lists: min, max, mean, median, choose; clamp and lerp.
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/util/random.h"
#include "runner/lib/maths/maths.h"
#include "runner/lib/maths/maths_rows.h"

#include <cstdlib>
#include <vector>

namespace {

// min (Wins = less) and max (Wins = greater): the winning argument itself is copied, ties keep
// the earlier one and a NaN never wins. Value(i) is argument i, Real(i) its number.
template <bool (*Wins)(double, double), typename ValueAt, typename RealAt>
void Extreme(RValue* result, int32_t argc, ValueAt value, RealAt real) {
    // Both ways out overwrite the result, so its old value is released first. The result must
    // therefore not be one of the arguments, which are read afterwards.
    RValue_Free(result);
    // Without this exit the first value(0) would read an argument that does not exist.
    if (argc <= 0) {
        result->val = 0;
        result->flags = 0;
        result->kind = VALUE_REAL;
        return;
    }
    RValue_Copy(result, value(0));
    // The winner is kept twice: the copy in the result keeps the argument's own kind, while best
    // holds its number for the comparisons.
    double best = real(0);
    for (int32_t i = 1; i < argc; ++i) {
        double x = real(i);
        // The strict comparison is what keeps the earlier of two equal arguments. For min(3, 1, 2)
        // the 1 replaces the 3, and the 2 is skipped because 2 < 1 is false.
        if (!Wins(x, best)) continue;
        // The beaten candidate was a full copy, so it is released before the next one takes its
        // place.
        RValue_Free(result);
        RValue_Copy(result, value(i));
        best = x;
    }
}

bool Less(double a, double b) {
    return a < b;
}
bool Greater(double a, double b) {
    return a > b;
}

template <bool (*Wins)(double, double)>
void ExtremeOfArguments(RValue* result, int32_t argc, RValue* args) {
    // Here the arguments lie side by side in one array, so argument i is the address of element i.
    Extreme<Wins>(
        result, argc, [args](int32_t i) { return &args[i]; },
        [args](int32_t i) { return Arg_GetReal(args, i); });
}

template <bool (*Wins)(double, double)>
void ExtremeOfPointers(RValue* result, int32_t argc, RValue** args) {
    // Here each argument has its own pointer, so its number is read as element 0 of a list of one.
    Extreme<Wins>(
        result, argc, [args](int32_t i) { return args[i]; },
        [args](int32_t i) { return Arg_GetReal(args[i], 0); });
}

void F_min(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    ExtremeOfArguments<Less>(result, argc, args);
}

void F_max(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    ExtremeOfArguments<Greater>(result, argc, args);
}

void F_mean(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    if (argc <= 0) {
        Result_SetReal(result, 0);
        return;
    }
    double sum = 0;
    for (int32_t i = 0; i < argc; ++i)
        sum += Arg_GetReal(args, i);
    // argc is at least 1 here, so the division is defined: mean(1, 2, 6) gives 9 / 3 = 3.
    Result_SetReal(result, sum / argc);
}

// Below zero -1, equal 0, anything else (NaN included) 1.
int Math_CompareReals(const void* a, const void* b) {
    double d = *static_cast<const double*>(a) - *static_cast<const double*>(b);
    if (d < 0) return -1;
    if (d == 0) return 0;
    return 1;
}

// The upper middle of the sorted arguments; no averaging.
void F_median(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    if (argc <= 0) {
        Result_SetReal(result, 0);
        return;
    }
    std::vector<double> values(static_cast<size_t>(argc));
    for (int32_t i = 0; i < argc; ++i)
        values[static_cast<size_t>(i)] = Arg_GetReal(args, i);
    // Works on the vector of numbers, so the caller's arguments keep their order.
    std::qsort(values.data(), values.size(), sizeof(double), Math_CompareReals);
    // Integer division picks the index: three values give index 1, the true middle, and the four
    // values 1, 2, 3, 4 give index 2, which is 3.
    Result_SetReal(result, values[static_cast<size_t>(argc / 2)]);
}

void F_choose(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    if (argc <= 0) {
        Result_SetReal(result, 0);
        return;
    }
    int32_t i = Random_Int(argc);
    // Caps the index at the last argument, so the copy below stays inside args.
    if (i > argc - 1) i = argc - 1;
    RValue_Free(result);
    // Copies the argument as it stands instead of reading its number, so the choice keeps its
    // kind.
    RValue_Copy(result, &args[i]);
}

void F_clamp(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    double x = Arg_GetReal(args, 0);
    double lo = Arg_GetReal(args, 1);
    double hi = Arg_GetReal(args, 2);
    Result_SetReal(result, Math_Clamp(x, lo, hi));
}

void F_lerp(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    double a = Arg_GetReal(args, 0);
    double b = Arg_GetReal(args, 1);
    double t = Arg_GetReal(args, 2);
    // t is not limited to 0..1, so values outside it extrapolate: lerp(10, 20, 1.5) gives 1.5 * 10
    // + 10 = 25.
    Result_SetReal(result, t * (b - a) + a);
}

// The rows with -1 have handlers that look at argc themselves; the two fixed rows ignore it, and
// the count given to Builtin_Fixed must match the one in the last column.
const BuiltinFunction kRows[] = {
    {"min", F_min, -1},
    {"max", F_max, -1},
    {"mean", F_mean, -1},
    {"median", F_median, -1},
    {"choose", F_choose, -1},
    {"clamp", Builtin_Fixed<3, F_clamp>, 3},
    {"lerp", Builtin_Fixed<3, F_lerp>, 3},
};

} // namespace

double Math_Clamp(double x, double lo, double hi) {
    // The lower bound is applied first and the upper bound last, so hi wins when the bounds are
    // crossed: x = 5, lo = 10, hi = 0 gives m = 10 and then 0. A NaN x fails both comparisons and
    // comes back unchanged.
    double m = lo > x ? lo : x;
    return hi < m ? hi : m;
}

// Returns the pointer it was given, so a caller can use the call itself as the value.
RValue* Math_Max(RValue* result, int32_t argc, RValue** args) {
    ExtremeOfPointers<Greater>(result, argc, args);
    return result;
}

RValue* Math_Min(RValue* result, int32_t argc, RValue** args) {
    ExtremeOfPointers<Less>(result, argc, args);
    return result;
}

void MathAggregate_AddRows() {
    Function_AddRows(kRows);
}
