// VM_VariableGetError and Variable_GetWithSelfOther: reads through a target number with their
// three error texts.
#include "runner/code/compiled/variable_get_error.h"

#include "runner/core/errors/error.h"
#include "runner/core/instances/instance.h"
#include "runner/core/values/array_index.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_convert.h"
#include "runner/core/variables/variable_access.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Reads a variable through a target value and reports why a read failed. Variable_GetWithSelfOther
// sends numbers and refs to VM_VariableGetError, after swapping self or other for an instance id,
// and reads objects directly. The error text is chosen from flags that the variable access code
// shares.
constexpr int32_t kTargetSelf = -1;
constexpr int32_t kTargetOther = -2;

// The instance id standing for self or other; the target itself for anything else.
int32_t InstanceTarget(int32_t target, VVObjectBase* self, VVObjectBase* other) {
    VVObjectBase* object = target == kTargetSelf ? self : target == kTargetOther ? other : nullptr;
    // With self an instance of id 100042, target -1 becomes 100042. When self is another kind of
    // object, -1 is passed on as it is.
    if (!object || object->kind != OBJECT_KIND_INSTANCE) return target;
    return static_cast<CInstance*>(object)->id;
}

const char* (*g_objectName)(int32_t index) = nullptr;

const char* ObjectName(int32_t index) {
    if (!g_objectName) {
        // Reached only while reporting a missing instance, so an unset namer stays unnoticed until
        // then.
        std::fprintf(stderr, "no object namer is set for variable errors\n");
        std::abort();
    }
    return g_objectName(index);
}

} // namespace

void VM_SetObjectNamer(const char* (*nameOf)(int32_t index)) {
    g_objectName = nameOf;
}

void VM_VariableGetError(int32_t target, int32_t variableId, int32_t arrayIndex, RValue* out) {
    if (Variable_GetFromInstances(target, variableId, arrayIndex, out, false, false)) return;
    // The range error is tested first, so it wins when both flags are set.
    if (VariableIndexOutOfRange.pending) {
        Error_Report("Variable Index [%d] out of range [%d] - %d.%d(%d,%d)",
                     VariableIndexOutOfRange.index, VariableIndexOutOfRange.length, target,
                     variableId, variableId, arrayIndex);
    } else if (VariableInstanceNotFound) {
        Error_Report("Unable to find any instance for object index '%d' name '%s'", target,
                     ObjectName(target));
    } else {
        Error_Report("Variable Get %d (%d, %d)", target, variableId, arrayIndex);
    }
}

void Variable_GetWithSelfOther(const RValue* target, int32_t slotId, int32_t arrayIndex,
                               RValue* out, VVObjectBase* self, VVObjectBase* other) {
    switch (target->Kind()) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
    case VALUE_REF:
        // Cleared before the read, or a range error left from an earlier one would be reported for
        // this failure. Direct callers of VM_VariableGetError do not get this reset.
        VariableIndexOutOfRange.pending = false;
        VM_VariableGetError(InstanceTarget(RValue_ToInt32(target), self, other), slotId, arrayIndex,
                            out);
        return;
    case VALUE_OBJECT:
        // A failed read from an object reports none of the texts above.
        Variable_GetFromObject(target->pObj, slotId, arrayIndex, out, false, false);
        return;
    // Other kinds leave out untouched.
    default:
        return;
    }
}
