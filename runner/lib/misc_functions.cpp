// InitMiscFunctions: the rows of the miscellaneous group in their registration order.
#include "runner/code/script_object_functions.h"
#include "runner/lib/init_functions.h"
#include "runner/lib/variable_builtins.h"

void InitMiscFunctions() {
    InitScriptObjectFunctions();
    MiscVariables_AddRows();
}
