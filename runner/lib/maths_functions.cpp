// InitMathFunctions: the rows of the maths group in their registration order.
#include "runner/lib/init_functions.h"
#include "runner/lib/maths_rows.h"

void InitMathFunctions() {
    MathTypes_AddRows();
    MathMethods_AddRows();
    MathArrays_AddRows();
    MathRandom_AddRows();
    MathRounding_AddRows();
    MathTrig_AddRows();
    MathAggregate_AddRows();
    MathConversions_AddRows();
    MathStrings_AddRows();
    MathGeometry_AddRows();
    MathEpsilon_AddRows();
    MathWeakRefs_AddRows();
}
