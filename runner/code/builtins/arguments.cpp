// Typed argument readers of built-in functions: numbers, booleans, text, pointers, structs,
// arrays and methods.
#include "runner/code/builtins/arguments.h"

#include <cmath>

#include "runner/code/builtins/builtin_call.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/compiled/method.h"
#include "runner/code/objects/rvalue_callable.h"
#include "runner/core/errors/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/memory/string_nursery.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/objects/script_convert.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/rvalue_convert.h"
#include "runner/core/values/rvalue_kind_name.h"
#include "runner/core/values/rvalue_to_string.h"

#include <cstring>

namespace {

// The integer part modulo 2^32 for a number from 0 up; below 0 the 32-bit two's complement of
// the integer part, which saturates at -2^31 (0x80000000). NaN and infinities give 0.
uint32_t RealToUInt32(double d) {
    // Has to come first, because converting a NaN or an infinity to an integer type is undefined
    // in C++.
    if (!std::isfinite(d)) return 0;
    d = std::trunc(d);
    // The remainder is below 2^32, so the cast is defined: 4294967297.5 truncates to 4294967297
    // and gives 1. A value such as -0.5 truncates to negative zero, takes this branch too and
    // gives 0.
    if (d >= 0) return static_cast<uint32_t>(std::fmod(d, 4294967296.0));
    if (d < -2147483648.0) return 0x80000000u;
    // The signed step in between gives the wrapped bit pattern: -1.9 becomes -1 and then
    // 0xFFFFFFFF. A direct cast from a negative double to unsigned would be undefined.
    return static_cast<uint32_t>(static_cast<int32_t>(d));
}

const char* Name() {
    return Builtin_GetName(g_CurrentBuiltin);
}

// Positions count from 0 in the code, while this message counts from 1.
void ReportType(const RValue* args, int32_t position, const char* expecting) {
    Error_Report("%s argument %d incorrect type (%s) expecting a %s", Name(), position + 1,
                 RValue_KindName(&args[position]), expecting);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Looks at the first character only: "12abc" passes and is left to the number conversion, while "
// 5", ".5" and "-5" do not.
bool StartsWithDigit(const RValue* value) {
    const char* text = RValue_GetText(value);
    return text && IsDigit(text[0]);
}

bool StartsWithNegativeNumber(const RValue* value) {
    const char* text = RValue_GetText(value);
    // Reading the second character is within bounds because a text of just "-" still has its
    // terminator there.
    return text && text[0] == '-' && IsDigit(text[1]);
}

// The value through the script number conversion: a number, an int64, or nothing (undefined)
// when the conversion gives neither.
void Convert(RValue* number, const RValue* value) {
    number->v64 = 0;
    number->flags = 0;
    number->kind = VALUE_UNDEFINED;
    JS_ToNumber(number, value, false);
}

double ConvertedReal(const RValue* value) {
    RValue n;
    Convert(&n, value);
    if (n.Kind() == VALUE_REAL) return n.val;
    if (n.Kind() == VALUE_INT64) return static_cast<double>(n.v64);
    return 0.0;
}

// Kept apart from ConvertedReal so that an int64 result is not rounded through a double, which is
// exact only up to 2^53.
int64_t ConvertedInt64(const RValue* value) {
    RValue n;
    Convert(&n, value);
    if (n.Kind() == VALUE_REAL) return Double_TruncInt64(n.val);
    if (n.Kind() == VALUE_INT64) return n.v64;
    return 0;
}

// Whether the reals' readers convert the value: an object, or a string starting with a digit.
bool Convertible(const RValue* value) {
    return value->Kind() == VALUE_OBJECT ||
           (value->Kind() == VALUE_STRING && StartsWithDigit(value));
}

// The shared read of the real kinds; false for kinds the readers refuse.
bool ReadReal(const RValue* value, bool negativeText, double* out) {
    switch (value->Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
        *out = value->val;
        return true;
    case VALUE_INT32:
    case VALUE_REF:
        *out = value->v32;
        return true;
    case VALUE_INT64:
        *out = static_cast<double>(value->v64);
        return true;
    default:
        // Arg_GetFloat passes negativeText as true and so converts "-5"; Arg_GetReal passes false
        // and reports it as a wrong type.
        if (Convertible(value) ||
            (negativeText && value->Kind() == VALUE_STRING && StartsWithNegativeNumber(value))) {
            *out = ConvertedReal(value);
            return true;
        }
        return false;
    }
}

} // namespace

bool Arg_GetBool(RValue* args, int32_t position) {
    const RValue* v = &args[position];
    switch (v->Kind()) {
    case VALUE_REAL:
        // The threshold is one half, not zero: 0.5 and negative numbers are false, 0.51 is true.
        // Integers and references must be above 0, whereas a boolean counts as true for each
        // nonzero value.
        return v->val > 0.5;
    case VALUE_PTR:
    case VALUE_OBJECT:
        return v->ptr != nullptr;
    case VALUE_INT32:
    case VALUE_REF:
        return v->v32 > 0;
    case VALUE_INT64:
        return v->v64 > 0;
    case VALUE_BOOL:
        return v->val != 0.0;
    case VALUE_UNDEFINED:
        return false;
    // Text and arrays land here and are never converted: even "1" is reported and gives false.
    default:
        Error_Report("%s argument %d incorrect type (%s) expecting a Boolean (VVGB)", Name(),
                     position + 1, RValue_KindName(v));
        return false;
    }
}

double Arg_GetReal(RValue* args, int32_t position) {
    double d;
    if (ReadReal(&args[position], false, &d)) return d;
    ReportType(args, position, "Number (VVGR)");
    return 0.0;
}

float Arg_GetFloat(RValue* args, int32_t position) {
    double d;
    if (ReadReal(&args[position], true, &d)) return static_cast<float>(d);
    ReportType(args, position, "Number (VVGF)");
    return 0.0f;
}

int32_t Arg_GetInt32(RValue* args, int32_t position) {
    const RValue* v = &args[position];
    switch (v->Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
        return Double_TruncInt32(v->val);
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_REF:
        // An int64 is cut to its low 32 bits, not saturated: 0x100000005 gives 5. A reference
        // gives its index and its type tag is ignored.
        return v->v32;
    default:
        if (Convertible(v)) {
            RValue n;
            Convert(&n, v);
            if (n.Kind() == VALUE_REAL) return Double_TruncInt32(n.val);
            return n.Kind() == VALUE_INT64 ? n.v32 : 0;
        }
        ReportType(args, position, "Number (VVGI32)");
        return 0;
    }
}

uint32_t Arg_GetUInt32(RValue* args, int32_t position) {
    const RValue* v = &args[position];
    switch (v->Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
        return RealToUInt32(v->val);
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_REF:
        return static_cast<uint32_t>(v->v32);
    default:
        // Goes through 64 bits and then keeps the low 32, so the text "4294967301" gives 5, as the
        // same number passed as a real does.
        if (Convertible(v)) return static_cast<uint32_t>(ConvertedInt64(v));
        ReportType(args, position, "Number (VVGU32)");
        return 0;
    }
}

int64_t Arg_GetInt64(RValue* args, int32_t position) {
    const RValue* v = &args[position];
    switch (v->Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
        return Double_TruncInt64(v->val);
    case VALUE_INT32:
    case VALUE_REF:
        return v->v32;
    case VALUE_INT64:
        return v->v64;
    default:
        if (Convertible(v)) return ConvertedInt64(v);
        ReportType(args, position, "Number");
        return 0;
    }
}

// The result is never null and the caller must not free it. For a string it is the value's own
// text; for the other convertible kinds it is a nursery copy, so neither should be kept beyond the
// life of its source.
const char* Arg_GetString(RValue* args, int32_t position) {
    const RValue* v = &args[position];
    switch (v->Kind()) {
    case VALUE_STRING: {
        const char* text = RValue_GetText(v);
        return text ? text : "";
    }
    case VALUE_REAL:
    case VALUE_ARRAY:
    case VALUE_PTR:
    case VALUE_UNDEFINED:
    case VALUE_OBJECT:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
    case VALUE_REF: {
        char* start = nullptr;
        char* end = nullptr;
        int32_t capacity = 0;
        RValue_ToString(&start, &end, &capacity, v);
        if (!start) return "";
        // The end pointer marks the terminator, so the length excludes it and one more byte is
        // allocated and copied.
        size_t length = static_cast<size_t>(end - start);
        auto* text = static_cast<char*>(Nursery_Alloc(static_cast<int32_t>(length + 1)));
        std::memcpy(text, start, length + 1);
        // The conversion's buffer belongs to this function and is released once the nursery holds
        // the copy.
        MM_FREE(start);
        return text;
    }
    default:
        ReportType(args, position, "String (VVGS)");
        return "";
    }
}

void* Arg_GetPointer(RValue* args, int32_t position) {
    if (args[position].Kind() == VALUE_PTR) return args[position].ptr;
    ReportType(args, position, "Pointer");
    return nullptr;
}

// Narrower than Arg_GetInt64: booleans, text and objects are refused. The failure result -1 is
// also a valid number, so a caller cannot tell the two apart by the value.
int64_t Arg_GetPointerOrInt(RValue* args, int32_t position) {
    const RValue* v = &args[position];
    switch (v->Kind()) {
    case VALUE_REAL:
        return Double_TruncInt64(v->val);
    case VALUE_PTR:
    case VALUE_INT64:
        return v->v64;
    case VALUE_INT32:
    case VALUE_REF:
        return v->v32;
    default:
        ReportType(args, position, "Number or Pointer");
        return -1;
    }
}

VVObjectBase* Arg_GetStruct(RValue* args, int32_t position) {
    const RValue* v = &args[position];
    // Instances are objects too, so the kind test is what keeps them out. A null object pointer is
    // refused as well, which means a non-null result can be used directly.
    if (v->Kind() == VALUE_OBJECT && v->pObj && v->pObj->kind != OBJECT_KIND_INSTANCE)
        return v->pObj;
    Error_Report("%s argument %d incorrect type (%s) needs to be a struct", Name(), position + 1,
                 RValue_KindName(v));
    return nullptr;
}

RValueArray* Arg_GetArray(RValue* args, int32_t position, bool refuseImmutable) {
    const RValue* v = &args[position];
    if (v->Kind() != VALUE_ARRAY) {
        Error_Report("%s :: argument %d is not an array", Name(), position);
        return nullptr;
    }
    // Callers that write to the array pass refuseImmutable to keep read-only ones out. A null
    // array pointer skips this test and is returned without a report, so a null result does not
    // prove that an error was raised.
    if (refuseImmutable && v->pRefArray && (v->pRefArray->flags & ARRAY_FLAG_IMMUTABLE)) {
        Error_Report("%s :: argument %d cannot be an immutable array", Name(), position);
        return nullptr;
    }
    return v->pRefArray;
}

RValue* Arg_GetMethod(RValue* args, int32_t position, VVObjectBase* self, VVObjectBase* other) {
    RValue* v = &args[position];
    if (!RValue_IsCallable(v)) {
        Error_Report("%s :: argument %d is neither a method or a function", Name(), position);
        return nullptr;
    }
    // A callable object is returned in place, so the result then points into args; other callables
    // are wrapped in a new method value in the nursery.
    if (v->Kind() == VALUE_OBJECT) return v;
    // method(undefined, function index): the pair lies side by side as a built-in's arguments.
    auto* pair = static_cast<RValue*>(Nursery_Alloc(3 * sizeof(RValue)));
    RValue* made = &pair[2];
    pair[0].v64 = 0;
    pair[0].flags = 0;
    pair[0].kind = VALUE_UNDEFINED;
    // A bitwise copy fills the raw slot without running an assignment that could read its former
    // contents.
    std::memcpy(static_cast<void*>(&pair[1]), v, sizeof(RValue));
    made->v64 = 0;
    made->flags = 0;
    // The result slot is a well-formed undefined value before method writes to it.
    made->kind = VALUE_UNDEFINED;
    method(made, self, other, 2, pair);
    return made;
}

bool Builtin_RequireInstance(VVObjectBase* self) {
    // A null self and a struct self both fail. The report is made here, so the caller only has to
    // stop when it gets false.
    if (self && self->kind == OBJECT_KIND_INSTANCE) return true;
    Error_Report("%s() must be called in an instance context", Name());
    return false;
}
