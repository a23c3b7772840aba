// RValue_CopyWithBarrier and Array_CallMethodOrTrue.
#include "runner/run/value_copy.h"

#include "runner/code/script_ref_call.h"
#include "runner/code/script_value_kind.h"
#include "runner/core/counted_string.h"
#include "runner/core/gc.h"
#include "runner/core/gc_array_thing.h"
#include "runner/core/gc_owner_stack.h"
#include "runner/core/rvalue_array.h"
#include "runner/core/script_array.h"

void RValue_CopyWithBarrier(RValue* destination, const RValue* source) {
    switch (source->Kind()) {
    case VALUE_STRING:
        destination->pRefString = source->pRefString;
        if (source->pRefString) ++source->pRefString->count;
        break;
    case VALUE_ARRAY: {
        RValueArray* array = source->pRefArray;
        destination->pRefArray = array;
        if (!array) break;
        if (g_ArrayCopyOnWrite) {
            ++array->refCount;
            if (array->ownerStamp == 0) array->ownerStamp = g_ArrayOwnerStamp;
        }
        GC_WriteBarrier(GCOwner_Top(), array->owner);
        break;
    }
    case VALUE_OBJECT:
        destination->pObj = source->pObj;
        if (source->pObj) GC_WriteBarrier(GCOwner_Top(), source->pObj);
        break;
    default:
        break;
    }
}

int32_t Array_CallMethodOrTrue(VVObjectBase* self, VVObjectBase* other, RValue* result,
                               const RValue* value, int32_t argc, RValue* args) {
    if (!RValue_IsFunctionObject(value)) return 1;
    return ScriptRef_Call(self, other, result, value->pObj, argc, args);
}
