// Conversions by source kind; objects go through the script number conversion first.
#include "runner/core/values/rvalue_convert.h"

#include "runner/core/errors/error.h"
#include "runner/core/objects/script_convert.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_kind_name.h"
#include "runner/core/values/string_number.h"

#include <cmath>
#include <cstdlib>

namespace {

// The number value of an object.
void ObjectNumber(RValue* number, const RValue* value) {
    // The converters run again on this cell after JS_ToNumber, so the kind it ends with picks the
    // final rule.
    number->kind = VALUE_REAL;
    JS_ToNumber(number, value, false);
}

const char* TextOf(const RValue* value) {
    return value->pRefString ? value->pRefString->text : nullptr;
}

} // namespace

int32_t Double_TruncInt32(double d) {
    // The bounds lie one past the range because the cast drops the fraction: 2147483647.9 still
    // gives 2147483647, while 3000000000 gives INT32_MIN. The negated test also catches NaN.
    if (!(d > -2147483649.0 && d < 2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(d);
}

int64_t Double_TruncInt64(double d) {
    // The lower bound is inclusive, unlike the 32-bit one: doubles of this size are more than 1
    // apart, so none lies between -2^63 - 1 and -2^63.
    if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) return INT64_MIN;
    return static_cast<int64_t>(d);
}

bool RValue_ToBool(const RValue* value) {
    switch (value->Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
        // 0.5 itself is false, as are negative numbers and NaN; 0.6 is true.
        return value->val > 0.5;
    case VALUE_STRING: {
        const char* text = TextOf(value);
        // A null string is false without a report. Only text that is there but does not read as a
        // bool is an error.
        if (!text) return false;
        bool b;
        if (String_ReadBool(text, &b)) return b;
        Error_Report("unable to convert string \"%s\" to bool", text);
        return false;
    }
    case VALUE_ARRAY:
        Error_Report("bool argument is array");
        return false;
    case VALUE_PTR:
    case VALUE_OBJECT:
        // Only the address is tested. Objects do not go through the number conversion here, unlike
        // in the integer and real conversions.
        return value->ptr != nullptr;
    case VALUE_UNDEFINED:
        return false;
    case VALUE_INT32:
    case VALUE_REF:
        // As with reals, negative numbers are false, so -1 does not count as true.
        return value->v32 > 0;
    case VALUE_INT64:
        return value->v64 > 0;
    case VALUE_UNSET:
        Error_Report("bool argument is unset");
        return false;
    default:
        Error_Report("bool argument incorrect type %d", static_cast<int>(value->Kind()));
        return false;
    }
}

int32_t RValue_ToInt32(const RValue* value) {
    switch (value->Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
        // Fractions drop toward zero: 2.9 gives 2 and -2.9 gives -2. NaN gives INT32_MIN here, but
        // 0 in RValue_ToInt64.
        return Double_TruncInt32(value->val);
    case VALUE_STRING: {
        const char* text = TextOf(value);
        if (!text) return 0;
        int32_t n;
        if (String_ReadInt32(text, &n)) return n;
        Error_Report("unable to convert string \"%s\" to integer", text);
        return 0;
    }
    case VALUE_ARRAY:
        Error_Report("I32 argument is array");
        return 0;
    case VALUE_PTR:
    case VALUE_INT32:
    case VALUE_REF:
    case VALUE_INT64:
        // Ptr and int64 payloads are cut to their low 32 bits on a little-endian machine:
        // 4294967298 gives 2.
        return value->v32;
    case VALUE_UNDEFINED:
        // Undefined is an error for a number, though RValue_ToBool takes it as a plain false.
        Error_Report("I32 argument is undefined");
        return 0;
    case VALUE_OBJECT: {
        RValue number{};
        ObjectNumber(&number, value);
        // Converts the number by its own kind, so an object follows the same range rules as a
        // plain value.
        return RValue_ToInt32(&number);
    }
    case VALUE_UNSET:
        Error_Report("I32 argument is unset");
        return 0;
    default:
        Error_Report("I32 argument incorrect type %d", static_cast<int>(value->Kind()));
        return 0;
    }
}

int64_t RValue_ToInt64(const RValue* value) {
    switch (value->Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL: {
        double d = value->val;
        // NaN and the infinities are settled before Double_TruncInt64, which would turn all three
        // into INT64_MIN. A finite number out of range still ends there: 1e19 gives INT64_MIN.
        if (std::isnan(d)) return 0;
        if (std::isinf(d)) return d > 0 ? INT64_MAX : INT64_MIN;
        return Double_TruncInt64(d);
    }
    case VALUE_STRING: {
        const char* text = TextOf(value);
        if (!text) return 0;
        int64_t n;
        if (String_ReadInt64(text, &n)) return n;
        Error_Report("unable to convert string \"%s\" to int64", text);
        return 0;
    }
    case VALUE_ARRAY:
        Error_Report("INT64 argument is array");
        return 0;
    case VALUE_PTR:
    case VALUE_INT64:
        return value->v64;
    case VALUE_INT32:
    case VALUE_REF:
        // Widening keeps the sign: -1 stays -1.
        return value->v32;
    case VALUE_UNDEFINED:
        Error_Report("I64 argument is undefined");
        return 0;
    case VALUE_OBJECT: {
        RValue number{};
        ObjectNumber(&number, value);
        return RValue_ToInt64(&number);
    }
    case VALUE_UNSET:
        Error_Report("I64 argument is unset");
        return 0;
    default:
        Error_Report("I64 argument incorrect type %d", static_cast<int>(value->Kind()));
        return 0;
    }
}

double RValue_ToReal(const RValue* value) {
    switch (value->Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
        return value->val;
    case VALUE_STRING: {
        const char* text = TextOf(value);
        if (!text) return 0;
        double d;
        if (String_ReadReal(text, &d)) return d;
        Error_Report("unable to convert string \"%s\" to number", text);
        return 0;
    }
    case VALUE_INT32:
    case VALUE_REF:
        return value->v32;
    case VALUE_INT64:
        // Whole numbers beyond 2^53 may round to a neighbouring double.
        return static_cast<double>(value->v64);
    case VALUE_OBJECT: {
        RValue number{};
        ObjectNumber(&number, value);
        return RValue_ToReal(&number);
    }
    case VALUE_UNSET:
        Error_Report("REAL argument is unset");
        return 0;
    // Arrays, ptrs and undefined have no case of their own and end here, reported by kind name.
    default:
        Error_Report("REAL argument incorrect type %s", RValue_KindName(value));
        return 0;
    }
}

void* RValue_ToPointer(const RValue* value) {
    switch (value->Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
        // The number itself is taken as the address, its fraction dropped.
        return reinterpret_cast<void*>(Double_TruncInt64(value->val));
    case VALUE_STRING: {
        const char* text = TextOf(value);
        if (!text) return nullptr;
        // The text is read as hexadecimal, with or without 0x: "1F" gives address 31. Text without
        // leading hex digits gives null, and no error is reported.
        return reinterpret_cast<void*>(std::strtoull(text, nullptr, 16));
    }
    case VALUE_ARRAY:
    case VALUE_PTR:
    case VALUE_OBJECT:
    case VALUE_INT64:
        // These kinds share the 64-bit payload, so it is returned as it stands. No reference is
        // taken: the pointer to an array or object does not keep it alive.
        return value->ptr;
    case VALUE_INT32:
    case VALUE_REF:
        // Sign-extended to pointer width, so -1 sets all bits of the address.
        return reinterpret_cast<void*>(static_cast<intptr_t>(value->v32));
    case VALUE_UNDEFINED:
        Error_Report("PTR argument is undefined");
        return nullptr;
    case VALUE_UNSET:
        Error_Report("PTR argument is unset");
        return nullptr;
    default:
        Error_Report("PTR argument incorrect type %d", static_cast<int>(value->Kind()));
        return nullptr;
    }
}

bool RValue_IsTrue(const RValue* value) {
    return RValue_ToBool(value);
}

double RValue_AsReal(const RValue* value) {
    // Reals, the usual case, skip the switch in RValue_ToReal.
    return value->Kind() == VALUE_REAL ? value->val : RValue_ToReal(value);
}

int32_t RValue_AsInt(const RValue* value) {
    return RValue_ToInt32(value);
}

// A quiet test for plain numbers: nothing is converted or reported. Strings, refs, objects and
// undefined return false and leave out untouched, so the caller must check the result before
// reading it.
bool RValue_NumberOf(const RValue* value, double* out) {
    switch (value->Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
        *out = value->val;
        return true;
    case VALUE_INT32:
        *out = value->v32;
        return true;
    case VALUE_INT64:
        *out = double(value->v64);
        return true;
    default:
        return false;
    }
}
