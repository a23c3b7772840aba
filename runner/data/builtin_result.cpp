// Real results of built-ins.
#include "runner/data/builtin_result.h"

#include "runner/core/rvalue.h"
#include "runner/core/rvalue_copy.h"

// Turns whatever the result held into a plain real, releasing the old value before the fields are
// overwritten.
void RealResult(RValue* result, double number) {
    RValue_Free(result);
    result->val = number;
    result->flags = 0;
    result->kind = VALUE_REAL;
}
