// JS_ToInt32 and JS_ToUint32: the number conversion reduced modulo 2^32.
#include "runner/core/objects/script_convert.h"
#include "runner/core/values/rvalue.h"

#include <cmath>

namespace {

// The truncated number modulo 2^32; 0 for NaN, infinities and magnitudes of 2^63 or more. Hex
// text beyond 32 bits converts to an int64, taken as it is.
uint32_t Modulo32(const RValue* number) {
    if (number->Kind() == VALUE_INT64) return static_cast<uint32_t>(number->v64);
    double d = number->val;
    if (std::isnan(d) || std::isinf(d) || std::fabs(d) >= 9223372036854775808.0) return 0;
    return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(std::trunc(d))));
}

void SetNumber(RValue* result, double number) {
    result->val = number;
    result->flags = 0;
    result->kind = VALUE_REAL;
}

} // namespace

int32_t JS_ToInt32(RValue* result, const RValue* value) {
    RValue number{};
    int32_t status = JS_ToNumber(&number, value, false);
    if (status != CONVERT_DONE) return status;
    SetNumber(result, static_cast<int32_t>(Modulo32(&number)));
    return CONVERT_DONE;
}

int32_t JS_ToUint32(RValue* result, const RValue* value) {
    RValue number{};
    int32_t status = JS_ToNumber(&number, value, false);
    if (status != CONVERT_DONE) return status;
    SetNumber(result, Modulo32(&number));
    return CONVERT_DONE;
}
