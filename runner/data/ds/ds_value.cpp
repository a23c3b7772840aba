// Value stores, releases and copies of the data-structure containers.
#include "runner/data/ds/ds_value.h"

#include "runner/code/builtins/builtin_result.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_compare.h"
#include "runner/core/values/rvalue_copy.h"

#include <cstring>

// Governs how containers hold references: values are copied in by Store or Assign, given up by
// Clear, and leave by CopyOut or MoveOut. Store expects a slot that holds nothing, while Assign
// releases the old value. The tolerance here is shared by all comparisons made through
// DsValue_Compare.
double g_DsPrecision = 1e-08;

int32_t DsValue_Compare(const RValue* a, const RValue* b) {
    return RValue_Compare(a, b, g_DsPrecision, false);
}

bool DsValue_IsTracked(const RValue* value) {
    uint32_t kind = value->Kind();
    return kind == VALUE_ARRAY || kind == VALUE_OBJECT || kind == VALUE_ACCESSOR;
}

void DsValue_Assign(RValue* slot, const RValue* value) {
    RValue copy;
    // Copying before releasing matters when value is the slot itself, or is kept alive only by it;
    // the bytes are then moved in without a second count.
    RValue_Copy(&copy, value);
    RValue_Free(slot);
    std::memcpy(static_cast<void*>(slot), &copy, sizeof(RValue));
}

void DsValue_Store(RValue* slot, const RValue* value) {
    RValue_Copy(slot, value);
}

void DsValue_Clear(RValue* slot) {
    RValue_Free(slot);
    std::memset(static_cast<void*>(slot), 0, sizeof(RValue));
}

void DsValue_CopyOut(RValue* result, const RValue* stored) {
    *result = *stored;
    result->kind &= KIND_MASK;
}

void DsValue_MoveOut(RValue* result, RValue* slot) {
    RValue_Free(result);
    std::memcpy(static_cast<void*>(result), slot, sizeof(RValue));
    // The reference now belongs to the result, so the slot is zeroed without a release; otherwise
    // both would release it.
    std::memset(static_cast<void*>(slot), 0, sizeof(RValue));
}

void DsResult_Real(RValue* result, double number) {
    RealResult(result, number);
}

void DsResult_Bool(RValue* result, bool b) {
    RValue_Free(result);
    result->val = b ? 1.0 : 0.0;
    result->flags = 0;
    result->kind = VALUE_BOOL;
}

void DsResult_Handle(RValue* result, uint32_t tag, int32_t index) {
    RValue_SetRef(result, tag, index);
}
