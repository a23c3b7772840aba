// InitMathFunctions: the rows of the maths group in their registration order.
#include "runner/lib/maths/maths_rows.h"
#include "runner/lib/system/init_functions.h"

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
