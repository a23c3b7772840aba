// Building the built-in variable table at start-up: the instance rows first, so that their
// count separates them from the global rows that follow.
#include "runner/core/instances/instance_builtins.h"
#include "runner/core/variables/global_builtins.h"
#include "runner/core/variables/variable_builtin.h"

void Variable_BuiltIn_Init() {
    Variable_BuiltIn_Clear();
    InstanceBuiltin_AddRows();
    instanceBuiltinCount = builtinVariableCount;
    GlobalBuiltin_AddRows();
}
