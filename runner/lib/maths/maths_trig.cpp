// Maths built-ins: trigonometry in radians and degrees and the angle conversions.
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/errors/error.h"
#include "runner/core/values/rvalue_compare.h"
#include "runner/lib/maths/maths.h"
#include "runner/lib/maths/maths_rows.h"

#include <cmath>

namespace {

// Wraps the standard trigonometric functions for scripts, working in radians, with degree forms
// that convert the argument before the call or the angle after it. Plain functions reach the table
// through Math_Unary and Math_Binary, while the inverse sine and cosine have their own handlers
// because they can reject an argument. Those four pass through InverseDomain first, which depends
// on the shared g_MathEpsilon, so changing the epsilon changes which arguments they accept.
constexpr double kPi = 3.141592653589793;

// Into radians: times pi first, then over 180; into degrees the other way round.
double ToRadians(double x) {
    return x * kPi / 180.0;
}
double ToDegrees(double x) {
    return x * 180.0 / kPi;
}

// Inside [-1, 1] widened by the epsilon (NaN is outside), then clamped into it.
bool InverseDomain(double* x) {
    // With an epsilon of 0.00001, 1.000005 is accepted and becomes 1; without the clamp asin and
    // acos would return NaN for it. On failure x is left as it was.
    if (!(*x >= -1.0 - g_MathEpsilon && *x <= 1.0 + g_MathEpsilon)) return false;
    *x = std::fmin(1.0, std::fmax(-1.0, *x));
    return true;
}

double Sin(double x) {
    return std::sin(x);
}
double Tan(double x) {
    return std::tan(x);
}
double Atan(double x) {
    return std::atan(x);
}
double Atan2(double y, double x) {
    // y comes first, as in the script call. Both signs are used, so the angle covers the full
    // circle from -pi to pi.
    return std::atan2(y, x);
}
double DSin(double x) {
    return std::sin(ToRadians(x));
}
double DCos(double x) {
    // Nothing is snapped here, unlike the lengthdir functions: 90 degrees gives a tiny number and
    // not exactly 0.
    return std::cos(ToRadians(x));
}
double DTan(double x) {
    return std::tan(ToRadians(x));
}
double DAtan(double x) {
    return ToDegrees(std::atan(x));
}
double DAtan2(double y, double x) {
    // The step y = 1, x = -1 gives 135 degrees, where an arctangent of the quotient alone would
    // give -45.
    return ToDegrees(std::atan2(y, x));
}
double RadToDeg(double x) {
    return ToDegrees(x);
}

// The argument is read in single precision; the rest is double.
void F_arcsin(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    double x = Arg_GetFloat(args, 0);
    // The address is passed because the check also replaces x with its clamped value, which asin
    // then uses.
    if (!InverseDomain(&x)) {
        Error_Report("Error in function arcsin().");
        return;
    }
    Result_SetReal(result, std::asin(x));
}

void F_arccos(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    double x = Arg_GetReal(args, 0);
    if (!InverseDomain(&x)) {
        Error_Report("Error in function arccos().");
        // Leaves without storing a result, as the other three inverse handlers do on a bad
        // argument.
        return;
    }
    Result_SetReal(result, std::acos(x));
}

void F_darcsin(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    double x = Arg_GetReal(args, 0);
    if (!InverseDomain(&x)) {
        Error_Report("Error in function arcsin().");
        return;
    }
    // Only the result is an angle, so the conversion comes after asin; the argument is a plain
    // ratio.
    Result_SetReal(result, ToDegrees(std::asin(x)));
}

void F_darccos(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    double x = Arg_GetReal(args, 0);
    if (!InverseDomain(&x)) {
        Error_Report("Error in function arccos().");
        return;
    }
    // The range is 0 to 180 degrees, against -90 to 90 for the arcsine.
    Result_SetReal(result, ToDegrees(std::acos(x)));
}

const BuiltinFunction kRows[] = {
    {"sin", Builtin_Fixed<1, Math_Unary<Sin>>, 1},
    {"cos", Builtin_Fixed<1, Math_Unary<Math_Cos>>, 1},
    {"tan", Builtin_Fixed<1, Math_Unary<Tan>>, 1},
    {"arcsin", Builtin_Fixed<1, F_arcsin>, 1},
    {"arccos", Builtin_Fixed<1, F_arccos>, 1},
    {"arctan", Builtin_Fixed<1, Math_Unary<Atan>>, 1},
    {"arctan2", Builtin_Fixed<2, Math_Binary<Atan2>>, 2},
    {"dsin", Builtin_Fixed<1, Math_Unary<DSin>>, 1},
    {"dcos", Builtin_Fixed<1, Math_Unary<DCos>>, 1},
    {"dtan", Builtin_Fixed<1, Math_Unary<DTan>>, 1},
    {"darcsin", Builtin_Fixed<1, F_darcsin>, 1},
    {"darccos", Builtin_Fixed<1, F_darccos>, 1},
    {"darctan", Builtin_Fixed<1, Math_Unary<DAtan>>, 1},
    {"darctan2", Builtin_Fixed<2, Math_Binary<DAtan2>>, 2},
    {"degtorad", Builtin_Fixed<1, Math_Unary<Math_DegToRad>>, 1},
    {"radtodeg", Builtin_Fixed<1, Math_Unary<RadToDeg>>, 1},
};

} // namespace

// Outside the unnamed namespace because maths.h declares it for direct calls; the cos row uses the
// same function.
double Math_Cos(double x) {
    return std::cos(x);
}

double Math_DegToRad(double x) {
    return ToRadians(x);
}

void MathTrig_AddRows() {
    Function_AddRows(kRows);
}
