// InitMathFunctions: the rows of the maths group in their registration order.
#include "runner/lib/init_functions.h"
#include "runner/lib/maths_rows.h"

void InitMathFunctions() {
    MathArrays_AddRows();
    MathRandom_AddRows();
    MathRounding_AddRows();
    MathTrig_AddRows();
    MathAggregate_AddRows();
    MathStrings_AddRows();
    MathGeometry_AddRows();
    MathEpsilon_AddRows();
}
