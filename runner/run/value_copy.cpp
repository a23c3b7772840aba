// RValue_CopyWithBarrier and Array_CallMethodOrTrue.
#include "runner/run/value_copy.h"

#include "runner/code/script_ref_call.h"
#include "runner/code/script_value_kind.h"
#include "runner/core/rvalue_copy.h"
#include "runner/core/gc.h"
#include "runner/core/gc_array_thing.h"
#include "runner/core/gc_owner_stack.h"
#include "runner/core/rvalue_array.h"
#include "runner/core/script_array.h"

// Tests a value's kind before acting on it: the copy does nothing for kinds that are not reference
// counted, and Array_CallMethodOrTrue calls only function objects.
void RValue_CopyWithBarrier(RValue* destination, const RValue* source) {
    if (RValue_IsRefcounted(source->kind)) RValue_CopyRefcounted(destination, source);
}

int32_t Array_CallMethodOrTrue(VVObjectBase* self, VVObjectBase* other, RValue* result,
                               const RValue* value, int32_t argc, RValue* args) {
    // Without a function nothing is called and the result is not written.
    if (!RValue_IsFunctionObject(value)) return 1;
    return ScriptRef_Call(self, other, result, value->pObj, argc, args);
}
