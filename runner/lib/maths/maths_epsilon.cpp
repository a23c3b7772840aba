// math_set_epsilon and math_get_epsilon: the tolerance of script comparisons.
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/values/rvalue_compare.h"
#include "runner/lib/maths/maths_rows.h"

namespace {

// Values outside [0, 1) (NaN included) are ignored; 0 stands for 1e-11.
void F_math_set_epsilon(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    double e = Arg_GetReal(args, 0);
    if (!(e >= 0.0 && e < 1.0)) return;
    g_MathEpsilon = e == 0.0 ? 0.00000000001 : e;
}

void F_math_get_epsilon(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    Result_SetReal(result, g_MathEpsilon);
}

const BuiltinFunction kRows[] = {
    {"math_set_epsilon", Builtin_Fixed<1, F_math_set_epsilon>, 1},
    {"math_get_epsilon", F_math_get_epsilon, 0},
};

} // namespace

void MathEpsilon_AddRows() {
    Function_AddRows(kRows);
}
