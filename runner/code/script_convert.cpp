// JS_ToNumber for the kinds that need no script objects or text parsing.
#include "runner/code/script_convert.h"

#include "runner/core/rvalue.h"

#include <limits>

namespace {

// Turns a value into a real by its kind, writing through SetNumber, and returns CONVERT_DONE on
// each path, so the status does not show that a kind was left unconverted.
void SetNumber(RValue* result, double number) {
    result->val = number;
    result->flags = 0;
    result->kind = VALUE_REAL;
}

} // namespace

int32_t JS_ToNumber(RValue* result, const RValue* value, bool) {
    switch (value->Kind()) {
    case VALUE_REAL:
        SetNumber(result, value->val);
        break;
    case VALUE_BOOL:
        // Made exactly 0 or 1, whatever nonzero payload the bool carries.
        SetNumber(result, value->val != 0 ? 1.0 : 0.0);
        break;
    case VALUE_INT32:
    case VALUE_REF:
        // For a ref this is the index half alone; the upper 32 bits are dropped.
        SetNumber(result, value->v32);
        break;
    case VALUE_INT64:
        // Rounds beyond 2^53: 9007199254740993 becomes 9007199254740992.
        SetNumber(result, static_cast<double>(value->v64));
        break;
    case VALUE_NULL:
    case VALUE_UNDEFINED:
        SetNumber(result, 0);
        break;
    case VALUE_OBJECT:
        SetNumber(result, std::numeric_limits<double>::quiet_NaN());
        break;
    default:
        break;
    }
    return CONVERT_DONE;
}
