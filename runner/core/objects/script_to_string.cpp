// JS_ToString and JS_ToBoolean: the script text and truth value of every kind.
#include "runner/core/errors/error.h"
#include "runner/core/objects/script_convert.h"
#include "runner/core/text/number_text.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_copy.h"

#include <cmath>

namespace {

// The text of a number: the shortest digits that read back to the same double.
void NumberToString(RValue* result, double d) {
    // NaN is tested first and the infinities next, so the formatter receives only finite, non-zero
    // numbers.
    if (std::isnan(d)) {
        RValue_InitString(result, "NaN");
    } else if (std::isinf(d)) {
        RValue_InitString(result, d > 0 ? "Infinity" : "-Infinity");
    } else if (d == 0) {
        // Negative zero also compares equal to 0, so it reads "0" without a sign.
        RValue_InitString(result, "0");
    } else {
        char buffer[256];
        NumberText_Format(buffer, d, 0, sizeof buffer);
        RValue_InitString(result, buffer);
    }
}

} // namespace

int32_t JS_ToString(RValue* result, const RValue* value) {
    // The result is reset before the value is looked at, so the two must be different cells.
    RValue_InitUnset(result);
    switch (value->Kind()) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_REF: {
        // Integers and refs pass through a double on their way to text, so an int64 beyond 2^53
        // may be rounded: 9007199254740993 reads as 9007199254740992.
        RValue number{};
        JS_ToNumber(&number, value, false);
        NumberToString(result, number.val);
        return CONVERT_DONE;
    }
    case VALUE_STRING:
        RValue_Copy(result, value);
        return CONVERT_DONE;
    case VALUE_UNDEFINED:
        RValue_InitString(result, "undefined");
        return CONVERT_DONE;
    case VALUE_NULL:
        RValue_InitString(result, "null");
        return CONVERT_DONE;
    case VALUE_BOOL:
        RValue_InitString(result, value->val != 0 ? "true" : "false");
        return CONVERT_DONE;
    case VALUE_OBJECT: {
        RValue primitive{};
        // An object is first reduced to a primitive, then this function runs again on that
        // primitive. The temporary is freed on both the success and the failure path.
        int32_t status = F_JS_ToPrimitive(&primitive, value, HINT_STRING);
        if (status == CONVERT_DONE) status = JS_ToString(result, &primitive);
        RValue_Free(&primitive);
        // An exception and a finished conversion keep their status; every other outcome is folded
        // into CONVERT_FAILED.
        return status == CONVERT_EXCEPTION ? status
                                           : (status == CONVERT_DONE ? status : CONVERT_FAILED);
    }
    default:
        RValue_InitString(result, "[[unknown]]");
        return CONVERT_DONE;
    }
}

bool JS_ToBoolean(const RValue* value) {
    switch (value->Kind()) {
    case VALUE_REAL:
        // NaN compares unequal to 0, so without its own test it would count as true.
        return value->val != 0 && !std::isnan(value->val);
    case VALUE_INT32:
    case VALUE_REF:
        return value->v32 != 0;
    case VALUE_INT64:
        return value->v64 != 0;
    case VALUE_OBJECT:
        return true;
    case VALUE_STRING: {
        const char* text = RValue_GetText(value);
        // Only the length matters: a missing or empty text is false, while "0" and "false" are
        // true.
        return text && text[0] != 0;
    }
    case VALUE_BOOL:
        return value->val != 0;
    case VALUE_UNDEFINED:
    case VALUE_NULL:
        return false;
    default:
        Error_Report("unhandled type (%d) for JS_ToBoolean", static_cast<int>(value->Kind()));
        return false;
    }
}
