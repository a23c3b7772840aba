// RValue_Compare: the pair of kinds picks the rule; numbers within the epsilon are equal.
#include "runner/core/values/rvalue_compare.h"

#include "runner/core/errors/error.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_convert.h"
#include "runner/core/values/string_number.h"

#include <cmath>
#include <cstring>

// Reduces two values to one ordering result by testing their pair of kinds against a chain of
// rules, where the first match wins. RValue_Compare settles two ordinary reals itself and passes
// other pairs to RValue_CompareKinds, which sends those with a string on to CompareWithString. The
// helpers at the end wrap a plain number into a real and read the sign of the result. They share
// this tolerance, so changing it shifts all of them at once.
double g_MathEpsilon = 0.00001;

namespace {

template <typename T> int32_t Sign(T a, T b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

// 0 within the epsilon, else the sign of the difference (a NaN difference counts as above).
int32_t EpsilonRule(double d, double epsilon) {
    // With the default epsilon, 5.000005 against 5 differs by 0.000005 and is equal; 5.1 against 5
    // gives 1. NaN fails both tests and ends as 1.
    if (std::fabs(d) <= epsilon) return 0;
    return d < 0 ? -1 : 1;
}

// Two doubles; a NaN difference is 0 for two infinities, else twice the epsilon.
int32_t CompareReals(double l, double r, double epsilon) {
    double d = l - r;
    // Infinities of the same sign subtract to NaN yet are equal. For a NaN operand, twice a
    // positive epsilon lies just outside the tolerance, so the result is 1 on whichever side it
    // stands.
    if (std::isnan(d)) d = std::isinf(l) && std::isinf(r) ? 0 : 2 * epsilon;
    return EpsilonRule(d, epsilon);
}

// A number against a 32-bit integer, both as 32-bit floats.
int32_t CompareFloats(float l, float r, double epsilon) {
    // Floats hold 24 significant bits, so the real 16777216 and the int32 16777217 both become
    // 16777216 and compare equal.
    float d = l - r;
    if (static_cast<double>(std::fabs(d)) <= epsilon) return 0;
    return d < 0 ? -1 : 1;
}

// Equal addresses are equal; otherwise the lower address orders after the higher.
int32_t ComparePointers(const void* l, const void* r) {
    if (l == r) return 0;
    return reinterpret_cast<uintptr_t>(l) < reinterpret_cast<uintptr_t>(r) ? 1 : -1;
}

const char* TextOf(const RValue* v) {
    return v->pRefString ? v->pRefString->text : nullptr;
}
const char* TextOrEmpty(const RValue* v) {
    const char* t = TextOf(v);
    return t ? t : "";
}

int32_t CompareStrings(const RValue* left, const RValue* right) {
    const char* l = TextOf(left);
    const char* r = TextOf(right);
    // A null text equals another null or an empty one. Against a longer text the result is 1,
    // whichever side is null.
    if (!l || !r) {
        const char* other = l ? l : r;
        return (!other || !*other) ? 0 : 1;
    }
    int c = std::strcmp(l, r);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// The string's text as a real; reports with report set; false when it does not read.
bool StringReal(const RValue* s, bool report, double* out) {
    // A null text is read as "", so the reader and the message get a valid pointer.
    if (String_ReadReal(TextOrEmpty(s), out)) return true;
    if (report) Error_Report("unable to convert string \"%s\" to float", TextOrEmpty(s));
    return false;
}

bool StringInt64(const RValue* s, bool report, int64_t* out) {
    if (String_ReadInt64(TextOrEmpty(s), out)) return true;
    if (report) Error_Report("unable to convert string \"%s\" to int64", TextOrEmpty(s));
    return false;
}

bool StringBool(const RValue* s, bool report, int64_t* out) {
    bool b;
    if (String_ReadBool(TextOrEmpty(s), &b)) {
        *out = b ? 1 : 0;
        return true;
    }
    if (report) Error_Report("unable to convert string \"%s\" to bool", TextOrEmpty(s));
    return false;
}

bool IsNumberish(uint32_t k) {
    return k == VALUE_REAL || k == VALUE_BOOL;
}
bool IsInt32ish(uint32_t k) {
    return k == VALUE_INT32 || k == VALUE_REF;
}
// The kinds an array or undefined meets with the fixed answers.
bool IsScalarOrObject(uint32_t k) {
    return k == VALUE_REAL || k == VALUE_OBJECT || k == VALUE_INT32 || k == VALUE_INT64 ||
           k == VALUE_BOOL || k == VALUE_REF;
}
bool MeetsUnset(uint32_t k) {
    return IsScalarOrObject(k) || k == VALUE_ARRAY;
}

// The string is read as the other side's type and the two numbers are compared. A string that does
// not read gives 1 on either side, which makes the pair unequal.
int32_t CompareWithString(const RValue* left, const RValue* right, double epsilon, bool report) {
    uint32_t lk = left->Kind();
    uint32_t rk = right->Kind();
    if (lk == VALUE_REAL && rk == VALUE_STRING) {
        double r;
        if (!StringReal(right, report, &r)) return 1;
        return CompareReals(left->val, r, epsilon);
    }
    if (lk == VALUE_STRING && rk == VALUE_REAL) {
        double l;
        if (!StringReal(left, report, &l)) return 1;
        return CompareReals(l, right->val, epsilon);
    }
    if (lk == VALUE_STRING && rk == VALUE_STRING) return CompareStrings(left, right);
    if (lk == VALUE_STRING && IsInt32ish(rk)) {
        int64_t l;
        if (!StringInt64(left, report, &l)) return 1;
        return Sign<int64_t>(static_cast<int32_t>(l), right->v32);
    }
    if (lk == VALUE_STRING && rk == VALUE_INT64) {
        int64_t l;
        if (!StringInt64(left, false, &l)) return 1;
        return Sign(l, right->v64);
    }
    if (lk == VALUE_STRING && rk == VALUE_BOOL) {
        int64_t l;
        if (!StringBool(left, report, &l)) return 1;
        // A bool keeps its payload as a double, so it is truncated to match the 0 or 1 read from
        // the text.
        return Sign<int64_t>(l, Double_TruncInt32(right->val));
    }
    if (IsInt32ish(lk) && rk == VALUE_STRING) {
        int64_t r;
        if (!StringInt64(right, false, &r)) return 1;
        return Sign<int64_t>(left->v32, static_cast<int32_t>(r));
    }
    if (lk == VALUE_INT64 && rk == VALUE_STRING) {
        int64_t r;
        if (!StringInt64(right, false, &r)) return 1;
        return Sign(left->v64, r);
    }
    if (lk == VALUE_BOOL && rk == VALUE_STRING) {
        int64_t r;
        if (!StringBool(right, false, &r)) return 1;
        return Sign<int64_t>(Double_TruncInt32(left->val), r);
    }
    // Left over are strings against kinds without a number reading, such as undefined, an array or
    // an object; they are unequal.
    return lk == VALUE_REAL ? -1 : 1;
}

} // namespace

int32_t RValue_CompareKinds(const RValue* left, const RValue* right, double epsilon,
                            bool report) {
    uint32_t lk = left->Kind();
    uint32_t rk = right->Kind();
    // Also takes the pairs of reals that RValue_Compare hands over because their difference is
    // NaN.
    if (IsNumberish(lk) && IsNumberish(rk)) return CompareReals(left->val, right->val, epsilon);
    // An object against an object or a number (an instance or struct tested against another or
    // against noone) ahead of the rules that cannot match them.
    if (lk == VALUE_OBJECT && rk == VALUE_OBJECT) return ComparePointers(left->ptr, right->ptr);
    // An object never equals a real. The real orders first, whatever its number.
    if ((lk == VALUE_OBJECT && rk == VALUE_REAL) || (lk == VALUE_REAL && rk == VALUE_OBJECT))
        return lk == VALUE_REAL ? -1 : 1;
    if (lk == VALUE_REAL && IsInt32ish(rk))
        return CompareFloats(static_cast<float>(left->val), static_cast<float>(right->v32),
                             epsilon);
    if (IsInt32ish(lk) && rk == VALUE_REAL)
        return CompareFloats(static_cast<float>(left->v32), static_cast<float>(right->val),
                             epsilon);
    // Compared as doubles, not floats, but an int64 beyond 2^53 can still round: 9007199254740993
    // becomes 9007199254740992.
    if (lk == VALUE_REAL && rk == VALUE_INT64)
        return EpsilonRule(left->val - static_cast<double>(right->v64), epsilon);
    if (lk == VALUE_INT64 && rk == VALUE_REAL)
        return EpsilonRule(static_cast<double>(left->v64) - right->val, epsilon);
    // Must stay ahead of the array and undefined rules below: a string against either is settled
    // in CompareWithString without the array error or COMPARE_UNORDERED.
    if (lk == VALUE_STRING || rk == VALUE_STRING)
        return CompareWithString(left, right, epsilon, report);
    if (lk == VALUE_INT32 && rk == VALUE_INT32) return Sign(left->v32, right->v32);
    if (lk == VALUE_INT32 && rk == VALUE_INT64) return Sign<int64_t>(left->v32, right->v64);
    if (lk == VALUE_INT64 && IsInt32ish(rk)) return Sign<int64_t>(left->v64, right->v32);
    if (lk == VALUE_INT64 && rk == VALUE_INT64) return Sign(left->v64, right->v64);
    if (lk == VALUE_REF && rk == VALUE_INT64) return Sign<int64_t>(left->v32, right->v64);
    // Two refs compare the full 64-bit payload. Against an int64, a bool or a real only v32 of the
    // ref counts.
    if (lk == VALUE_REF && rk == VALUE_REF) return Sign(left->v64, right->v64);
    if (IsInt32ish(lk) && rk == VALUE_BOOL) return Sign(left->v32, Double_TruncInt32(right->val));
    if (lk == VALUE_BOOL && IsInt32ish(rk)) return Sign(Double_TruncInt32(left->val), right->v32);
    if (lk == VALUE_INT64 && rk == VALUE_BOOL)
        return Sign(left->v64, Double_TruncInt64(right->val));
    if (lk == VALUE_BOOL && rk == VALUE_INT64)
        return Sign(Double_TruncInt64(left->val), right->v64);
    // Arrays are equal by identity, never by contents, and two null arrays are unequal.
    if (lk == VALUE_ARRAY && rk == VALUE_ARRAY)
        return left->pRefArray && left->pRefArray == right->pRefArray ? 0 : 1;
    if (lk == VALUE_PTR && rk == VALUE_PTR) return ComparePointers(left->ptr, right->ptr);
    // A null array counts as undefined.
    if (lk == VALUE_ARRAY && rk == VALUE_UNDEFINED) return left->pRefArray ? 1 : 0;
    if (lk == VALUE_UNDEFINED && rk == VALUE_ARRAY) return right->pRefArray ? 1 : 0;
    if (lk == VALUE_UNDEFINED && rk == VALUE_UNDEFINED) return 0;
    if ((lk == VALUE_ARRAY && IsScalarOrObject(rk)) ||
        (IsScalarOrObject(lk) && rk == VALUE_ARRAY)) {
        if (report) Error_Report("Illegal array use");
        return 1;
    }
    // COMPARE_UNORDERED is neither 0 nor positive, so equality, greater and greater-or-equal come
    // out false by themselves; only a less-or-equal test has to exclude it.
    if ((lk == VALUE_UNDEFINED && IsScalarOrObject(rk)) ||
        (IsScalarOrObject(lk) && rk == VALUE_UNDEFINED))
        return COMPARE_UNORDERED;
    if ((lk == VALUE_UNSET && (MeetsUnset(rk) || rk == VALUE_UNSET)) ||
        (MeetsUnset(lk) && rk == VALUE_UNSET)) {
        Error_Report("Cannot compare unset variables");
        return 0;
    }
    // Pairs no rule has claimed, such as a real against a ptr, are unequal.
    return lk == VALUE_REAL ? -1 : 1;
}

namespace {

void NumberValue(RValue* v, double x) {
    v->val = x;
    v->flags = 0;
    v->kind = VALUE_REAL;
}

} // namespace

// Runs without reporting, so testing an array against a number is quietly false, where the
// ordering helpers report it.
bool RValue_Equals(const RValue* a, const RValue* b) {
    return RValue_Compare(a, b, g_MathEpsilon, false) == 0;
}

bool RValue_EqualsInt(const RValue* a, int32_t n) {
    // Left uninitialised because NumberValue sets payload, flags and kind.
    RValue b;
    NumberValue(&b, n);
    return RValue_Compare(a, &b, g_MathEpsilon, false) == 0;
}

bool RValue_GreaterThanInt(const RValue* a, int32_t n) {
    RValue b;
    NumberValue(&b, n);
    // Within the tolerance counts as equal, so 5.000005 is not greater than 5.
    return RValue_Compare(a, &b, g_MathEpsilon, true) > 0;
}

bool RValue_LessEqualInt(const RValue* a, int32_t n) {
    RValue b;
    NumberValue(&b, n);
    int32_t c = RValue_Compare(a, &b, g_MathEpsilon, true);
    // -2 would pass c <= 0, so undefined against a number is ruled out by name.
    return c <= 0 && c != COMPARE_UNORDERED;
}

bool RValue_GreaterEqualReal(const RValue* a, double x) {
    RValue b;
    NumberValue(&b, x);
    // Needs no such test: -2 already fails >= 0.
    return RValue_Compare(a, &b, g_MathEpsilon, true) >= 0;
}

// The number goes on the left instead of flipping the sign of the opposite comparison, because the
// rules are not symmetric: an unreadable string gives 1 from both sides.
bool Int_GreaterThanValue(int32_t n, const RValue* a) {
    RValue b;
    NumberValue(&b, n);
    return RValue_Compare(&b, a, g_MathEpsilon, true) > 0;
}
