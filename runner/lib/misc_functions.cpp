// InitMiscFunctions: the rows of the miscellaneous group in their registration order.
#include "runner/lib/init_functions.h"
#include "runner/lib/variable_builtins.h"

void InitMiscFunctions() {
    MiscVariables_AddRows();
}
