// Results of built-ins.
#include "runner/code/builtins/builtin_result.h"

#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_copy.h"

// Each setter frees what the result cell held before overwriting it, because the new payload and
// kind would otherwise hide a value that still holds a reference.
void RealResult(RValue* result, double number) {
    RValue_Free(result);
    result->val = number;
    result->flags = 0;
    result->kind = VALUE_REAL;
}

void BoolResult(RValue* result, bool value) {
    RValue_Free(result);
    RValue_InitBool(result, value ? 1 : 0);
}

void IntResult(RValue* result, int32_t number) {
    RValue_Free(result);
    result->v32 = number;
    result->flags = 0;
    result->kind = VALUE_INT32;
}
