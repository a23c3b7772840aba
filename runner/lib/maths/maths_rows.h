// The rows of the maths group, registered by InitMathFunctions in the group's order, and the
// handler shapes the maths rows share.
#pragma once

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"

void MathTypes_AddRows();
void MathMethods_AddRows();
void MathArrays_AddRows();
void MathRandom_AddRows();
void MathRounding_AddRows();
void MathTrig_AddRows();
void MathAggregate_AddRows();
void MathConversions_AddRows();
void MathStrings_AddRows();
void MathGeometry_AddRows();
void MathEpsilon_AddRows();
void MathWeakRefs_AddRows();

// One real argument to one real result.
template <double (*F)(double)>
void Math_Unary(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Result_SetReal(result, F(Arg_GetReal(args, 0)));
}

// Two real arguments to one real result.
template <double (*F)(double, double)>
void Math_Binary(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    double a = Arg_GetReal(args, 0);
    double b = Arg_GetReal(args, 1);
    Result_SetReal(result, F(a, b));
}
