// Maths built-ins: rounding, signs, roots, powers and logarithms.
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/errors/error.h"
#include "runner/core/values/rvalue_compare.h"
#include "runner/lib/maths/maths.h"
#include "runner/lib/maths/maths_rows.h"

#include <cmath>

namespace {

// Ties to even (the default rounding mode), then through a 64-bit integer: never -0, and a
// value beyond the integer's range gives 0.
double RoundHalfEven(double x) {
    // Must come before the range test: infinity would turn into 0 there, and NaN would pass both
    // comparisons and reach a cast that is undefined for it.
    if (std::isnan(x) || std::isinf(x)) return x;
    // Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. An input of -0.4 gives -0 here,
    // which the integer cast below turns into plain 0.
    double r = std::nearbyint(x);
    // The bounds are 2^63 and -2^63. The upper one is excluded because the largest int64_t is one
    // less, and casting a value outside the range is undefined.
    if (r >= 9223372036854775808.0 || r < -9223372036854775808.0) return 0.0;
    return static_cast<double>(static_cast<int64_t>(r));
}

double Frac(double x) {
    double whole;
    // The fraction keeps the sign of x: -1.25 gives -0.25.
    return std::modf(x, &whole);
}

double Round(double x) {
    return RoundHalfEven(x);
}
double Floor(double x) {
    return std::floor(x);
}
double Ceil(double x) {
    return std::ceil(x);
}
double Sqr(double x) {
    return x * x;
}
double Exp(double x) {
    return std::exp(x);
}
double Ln(double x) {
    return std::log(x);
}
double Log2(double x) {
    // A quotient of two rounded logarithms, so its last bits can differ from those of std::log2.
    return std::log(x) / std::log(2.0);
}
double Log10(double x) {
    return std::log10(x);
}

void F_sqrt(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    double x = Arg_GetReal(args, 0);
    // Written as a negated test so that NaN, which fails every ordered comparison, also lands in
    // the error branch.
    if (!(x >= -g_MathEpsilon)) {
        if (std::isnan(x))
            Error_Report("Cannot apply sqrt to NaN");
        else
            Error_Report("Cannot apply sqrt to negative number.");
        return;
    }
    // Slightly negative values that the epsilon let through become 0, since sqrt of them would be
    // NaN. With an epsilon of 0.00001, -0.000001 gives 0.
    if (!(x > 0)) x = 0;
    Result_SetReal(result, std::sqrt(x));
}

void F_logn(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    double n = Arg_GetReal(args, 0);
    double x = Arg_GetReal(args, 1);
    // The base is the first argument: logn(2, 8) gives 3.
    Result_SetReal(result, std::log(x) / std::log(n));
}

void F_power(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    double x = Arg_GetReal(args, 0);
    double n = Arg_GetReal(args, 1);
    Result_SetReal(result, std::pow(x, n));
}

const BuiltinFunction kRows[] = {
    {"abs", Builtin_Fixed<1, Math_Unary<Math_Abs>>, 1},
    {"round", Builtin_Fixed<1, Math_Unary<Round>>, 1},
    {"floor", Builtin_Fixed<1, Math_Unary<Floor>>, 1},
    {"ceil", Builtin_Fixed<1, Math_Unary<Ceil>>, 1},
    {"sign", Builtin_Fixed<1, Math_Unary<Math_Sign>>, 1},
    {"frac", Builtin_Fixed<1, Math_Unary<Frac>>, 1},
    {"sqrt", Builtin_Fixed<1, F_sqrt>, 1},
    {"sqr", Builtin_Fixed<1, Math_Unary<Sqr>>, 1},
    {"exp", Builtin_Fixed<1, Math_Unary<Exp>>, 1},
    {"ln", Builtin_Fixed<1, Math_Unary<Ln>>, 1},
    {"log2", Builtin_Fixed<1, Math_Unary<Log2>>, 1},
    {"log10", Builtin_Fixed<1, Math_Unary<Log10>>, 1},
    {"logn", Builtin_Fixed<2, F_logn>, 2},
    {"power", Builtin_Fixed<2, F_power>, 2},
};

} // namespace

double Math_Abs(double x) {
    return std::fabs(x);
}

// Both zeros give 0, and whatever fails the two tests, NaN included, gives -1.
double Math_Sign(double x) {
    if (x > 0) return 1.0;
    if (x == 0) return 0.0;
    return -1.0;
}

void MathRounding_AddRows() {
    Function_AddRows(kRows);
}
