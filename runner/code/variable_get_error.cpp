// VM_VariableGetError: the read through a target number and its three error texts.
#include "runner/code/variable_get_error.h"

#include "runner/code/error.h"
#include "runner/core/array_index.h"
#include "runner/core/variable_access.h"
#include "runner/run/object_table.h"

void VM_VariableGetError(int32_t target, int32_t variableId, int32_t arrayIndex, RValue* out) {
    if (Variable_GetFromInstances(target, variableId, arrayIndex, out, false, false)) return;
    // Both states are read only after a failed lookup, and a pending index error takes precedence
    // over a missing instance.
    if (VariableIndexOutOfRange.pending) {
        // The variable id fills two places: target 3, variable 7, index 12 and length 10 give
        // "Variable Index [12] out of range [10] - 3.7(7,12)".
        Error_Report("Variable Index [%d] out of range [%d] - %d.%d(%d,%d)",
                     VariableIndexOutOfRange.index, VariableIndexOutOfRange.length, target,
                     variableId, variableId, arrayIndex);
    } else if (VariableInstanceNotFound) {
        Error_Report("Unable to find any instance for object index '%d' name '%s'", target,
                     Object_GetName(target));
    } else {
        Error_Report("Variable Get %d (%d, %d)", target, variableId, arrayIndex);
    }
}
