// The script operators on values: the result kind follows the operand kinds; integer
// arithmetic wraps; type errors and zero divisors are reported and leave the value as it was.
#include "runner/core/errors/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_convert.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/values/rvalue_type_error.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace {

// Carries out compound assignment, increment and decrement on values in place. Each operator
// switches on the left kind, then on the right kind where the result depends on it: a real operand
// generally turns an integer into a real, and an int64 operand widens an int32. The small helpers
// below do the wrapping arithmetic and relabel the result. MakeNumber and MakeInt64 overwrite the
// payload without releasing it, so a string on the left goes through StringToNumber, which frees
// its text first.
void MakeNumber(RValue* v, double d) {
    v->val = d;
    v->kind = VALUE_REAL;
}

void MakeInt64(RValue* v, int64_t n) {
    v->v64 = n;
    v->kind = VALUE_INT64;
}

// Signed overflow is undefined in C++, so the sum is formed in unsigned arithmetic, which wraps:
// 2147483647 + 1 gives -2147483648. The five helpers after this one rely on the same rule.
int32_t Add32(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int32_t Sub32(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
int32_t Mul32(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
int64_t Add64(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}
int64_t Sub64(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}
int64_t Mul64(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}
// Divisions and remainders of the one overflowing pair wrap instead of trapping.
int32_t Div32(int32_t a, int32_t b) {
    // Dividing by -1 is negation, and Sub32 turns -2147483648 into itself where a / b would
    // overflow. Callers must turn away a zero divisor first.
    return b == -1 ? Sub32(0, a) : a / b;
}
int64_t Div64(int64_t a, int64_t b) {
    return b == -1 ? Sub64(0, a) : a / b;
}
int32_t Rem32(int32_t a, int32_t b) {
    // Dividing by -1 leaves no remainder, so 0 is exact, and the overflowing a % b for the
    // smallest integer is never evaluated.
    return b == -1 ? 0 : a % b;
}
int64_t Rem64(int64_t a, int64_t b) {
    return b == -1 ? 0 : a % b;
}

// Right as a real: its payload when it is a number.
double RealOf(const RValue& r) {
    return r.Kind() == VALUE_REAL ? r.val : RValue_ToReal(&r);
}

const char* TextOrEmpty(const RValue& v) {
    return v.pRefString && v.pRefString->text ? v.pRefString->text : "";
}

// The left string becomes a new string of the left text followed by the right text.
void Concatenate(RValue* left, const RValue& right) {
    const char* a = TextOrEmpty(*left);
    const char* b = TextOrEmpty(right);
    size_t na = std::strlen(a);
    size_t nb = std::strlen(b);
    auto* record = static_cast<CountedString*>(MM_ALLOC(sizeof(CountedString), true));
    CountedString_InitSized(record, static_cast<int32_t>(na + nb));
    // Both texts are copied before left is released, because right may be the same value, as in s
    // += s. For "ab" and "cd" the parts land at offsets 0 and 2 of a four-character record.
    std::memcpy(record->text, a, na);
    std::memcpy(record->text + na, b, nb);
    RValue_Free(left);
    // The kind needs no change: operator+= calls this only when the left side is already a string.
    left->pRefString = record;
}

// The string value becomes the number its text reads as.
void StringToNumber(RValue* v) {
    // The text must be read before RValue_Free, which drops the reference to it.
    double d = RValue_ToReal(v);
    RValue_Free(v);
    MakeNumber(v, d);
}

bool ModDivisorBad(double d) {
    // NaN is refused along with zero, and -0.0 compares equal to 0, so it is refused too.
    if (d != 0 && !std::isnan(d)) return false;
    Error_Report("unable to mod by 0");
    return true;
}

} // namespace

// Strings join only with strings; a number on the right is an error, not converted to text. An
// int32 stays int32 unless the right side is real or int64: 5 += 0.5 gives the real 5.5, and 5 +=
// int64 4000000000 gives the int64 4000000005.
RValue& RValue::operator+=(const RValue& right) {
    switch (Kind()) {
    case VALUE_STRING:
        if (right.Kind() == VALUE_STRING)
            Concatenate(this, right);
        else
            Error_Report("unable to add a number to string");
        break;
    case VALUE_INT32:
        if (right.Kind() == VALUE_REAL)
            MakeNumber(this, v32 + right.val);
        else if (right.Kind() == VALUE_INT64)
            MakeInt64(this, Add64(right.v64, v32));
        else
            v32 = Add32(v32, RValue_ToInt32(&right));
        break;
    case VALUE_INT64:
        if (right.Kind() == VALUE_REAL)
            MakeNumber(this, static_cast<double>(v64) + right.val);
        else
            v64 = Add64(v64, RValue_ToInt64(&right));
        break;
    case VALUE_BOOL:
        // A bool keeps its 0 or 1 in val as a double, so changing the kind is enough to make it a
        // number: true += 2.5 gives 3.5.
        kind = VALUE_REAL;
        val += RealOf(right);
        break;
    case VALUE_REAL:
        val += RealOf(right);
        break;
    default:
        RValue_OperatorTypeError("+=", this, &right);
        break;
    }
    return *this;
}

RValue& RValue::operator-=(const RValue& right) {
    switch (Kind()) {
    case VALUE_STRING: {
        // Right is read before the left string is converted, since both may be the same value and
        // StringToNumber replaces the text.
        double r = RealOf(right);
        StringToNumber(this);
        val -= r;
        break;
    }
    case VALUE_INT32:
        if (right.Kind() == VALUE_REAL)
            MakeNumber(this, v32 - right.val);
        else if (right.Kind() == VALUE_INT64)
            MakeInt64(this, Sub64(v32, right.v64));
        else
            v32 = Sub32(v32, RValue_ToInt32(&right));
        break;
    case VALUE_INT64:
        if (right.Kind() == VALUE_REAL)
            MakeNumber(this, static_cast<double>(v64) - right.val);
        else
            v64 = Sub64(v64, RValue_ToInt64(&right));
        break;
    case VALUE_BOOL:
        kind = VALUE_REAL;
        val -= RealOf(right);
        break;
    case VALUE_REAL:
        val -= RealOf(right);
        break;
    default:
        RValue_OperatorTypeError("-=", this, &right);
        break;
    }
    return *this;
}

RValue& RValue::operator*=(const RValue& right) {
    bool numeric =
        kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL;
    // This case comes before the switch because the result takes the kind of the right operand,
    // not the left one.
    if (numeric && right.Kind() == VALUE_STRING) {
        // The text repeated as many times as this value counts.
        int32_t times = RValue_ToInt32(this);
        const char* text = TextOrEmpty(right);
        size_t n = std::strlen(text);
        if (times <= 0 || n == 0) {
            RValue_SetString(this, "");
        } else if (n * static_cast<size_t>(times) < static_cast<size_t>(INT32_MAX)) {
            // The total length is below INT32_MAX here, so the cast loses nothing. A longer result
            // skips this branch and leaves the number as it was.
            auto* record = static_cast<CountedString*>(MM_ALLOC(sizeof(CountedString), true));
            CountedString_InitSized(record, static_cast<int32_t>(n * static_cast<size_t>(times)));
            // For 3 *= "ab", n is 2 and the copies start at offsets 0, 2 and 4, filling six
            // characters.
            for (int32_t i = 0; i < times; ++i)
                std::memcpy(record->text + n * static_cast<size_t>(i), text, n);
            RValue_Free(this);
            pRefString = record;
            kind = VALUE_STRING;
        }
        return *this;
    }
    // A string on the left is not read as a number here, as it is for -= and /=; it reaches the
    // type error in the default case.
    switch (Kind()) {
    case VALUE_BOOL:
        kind = VALUE_REAL;
        val *= RealOf(right);
        break;
    case VALUE_REAL:
        val *= RealOf(right);
        break;
    case VALUE_INT32:
        // Two int32 operands stay int32 and wrap, so 65536 * 65536 gives 0. An int64 on the right
        // widens the product, and other kinds make it real, so 3 * 0.5 gives 1.5.
        if (right.Kind() == VALUE_INT32)
            v32 = Mul32(v32, right.v32);
        else if (right.Kind() == VALUE_INT64)
            MakeInt64(this, Mul64(v32, right.v64));
        else
            MakeNumber(this, v32 * RealOf(right));
        break;
    case VALUE_INT64:
        if (right.Kind() == VALUE_INT32)
            v64 = Mul64(v64, right.v32);
        else if (right.Kind() == VALUE_INT64)
            v64 = Mul64(v64, right.v64);
        else
            MakeNumber(this, static_cast<double>(v64) * RealOf(right));
        break;
    default:
        RValue_OperatorTypeError("*=", this, &right);
        break;
    }
    return *this;
}

// Integer operands divide as integers, truncating toward zero: 7 / 2 gives 3 and -7 / 2 gives -3,
// while 7 / 2.0 gives 3.5. The zero test covers integer divisors; a real zero follows
// floating-point rules, so 1 / 0.0 becomes infinity.
RValue& RValue::operator/=(const RValue& right) {
    uint32_t rk = right.Kind();
    switch (Kind()) {
    case VALUE_STRING: {
        double r = RValue_ToReal(&right);
        StringToNumber(this);
        val /= r;
        break;
    }
    case VALUE_INT32:
        if (rk == VALUE_INT32) {
            if (right.v32 == 0) {
                Error_Report("divide by zero");
                break;
            }
            v32 = Div32(v32, right.v32);
        } else if (rk == VALUE_INT64) {
            if (right.v64 == 0) {
                Error_Report("divide by zero");
                break;
            }
            // The int32 is widened before dividing, so -2147483648 / -1 gives 2147483648 here
            // instead of wrapping as Div32 does.
            MakeInt64(this, Div64(v32, right.v64));
        } else {
            MakeNumber(this, v32 / RealOf(right));
        }
        break;
    case VALUE_INT64:
        if (rk == VALUE_PTR) {
            RValue_OperatorTypeError("/=", this, &right);
        } else if (rk == VALUE_INT32 || rk == VALUE_INT64) {
            int64_t r = rk == VALUE_INT32 ? right.v32 : right.v64;
            if (r == 0) {
                Error_Report("divide by zero");
                break;
            }
            v64 = Div64(v64, r);
        } else {
            MakeNumber(this, static_cast<double>(v64) / RealOf(right));
        }
        break;
    case VALUE_BOOL:
    case VALUE_REAL:
        if (rk == VALUE_PTR) {
            RValue_OperatorTypeError("/=", this, &right);
            break;
        }
        kind = VALUE_REAL;
        val /= RealOf(right);
        break;
    default:
        RValue_OperatorTypeError("/=", this, &right);
        break;
    }
    return *this;
}

// The remainder takes the sign of the left operand for integers and reals alike: -7 % 3 gives -1,
// and 5.5 % 2.0 gives 1.5. Unlike /=, a real divisor of zero is reported too.
RValue& RValue::operator%=(const RValue& right) {
    uint32_t rk = right.Kind();
    switch (Kind()) {
    case VALUE_STRING: {
        double r = RValue_ToReal(&right);
        // The divisor is checked before the string is converted, so a refused operation leaves the
        // left text intact.
        if (ModDivisorBad(r)) break;
        StringToNumber(this);
        val = std::fmod(val, r);
        break;
    }
    case VALUE_INT32:
        if (rk == VALUE_PTR) {
            RValue_OperatorTypeError("%=", this, &right);
        } else if (rk == VALUE_INT32) {
            if (right.v32 == 0) {
                Error_Report("unable to mod by 0");
                break;
            }
            v32 = Rem32(v32, right.v32);
        } else if (rk == VALUE_INT64) {
            if (right.v64 == 0) {
                Error_Report("unable to mod by 0");
                break;
            }
            MakeInt64(this, Rem64(v32, right.v64));
        } else {
            double r = RealOf(right);
            if (ModDivisorBad(r)) break;
            MakeNumber(this, std::fmod(static_cast<double>(v32), r));
        }
        break;
    case VALUE_INT64:
        if (rk == VALUE_PTR) {
            RValue_OperatorTypeError("%=", this, &right);
        } else if (rk == VALUE_INT32 || rk == VALUE_INT64) {
            int64_t r = rk == VALUE_INT32 ? right.v32 : right.v64;
            if (r == 0) {
                Error_Report("unable to mod by 0");
                break;
            }
            v64 = Rem64(v64, r);
        } else {
            double r = RealOf(right);
            if (ModDivisorBad(r)) break;
            MakeNumber(this, std::fmod(static_cast<double>(v64), r));
        }
        break;
    case VALUE_BOOL:
    case VALUE_REAL: {
        if (rk == VALUE_PTR) {
            RValue_OperatorTypeError("%=", this, &right);
            break;
        }
        double r = RealOf(right);
        if (ModDivisorBad(r)) break;
        MakeNumber(this, std::fmod(val, r));
        break;
    }
    default:
        RValue_OperatorTypeError("%=", this, &right);
        break;
    }
    return *this;
}

namespace {

// ++ and -- by the value's kind.
void Step(RValue* v, int32_t by, const char* op) {
    // A string becomes a real, so "5" steps up to 6. Integers keep their kind and wrap, so an
    // int32 of 2147483647 steps up to -2147483648.
    switch (v->Kind()) {
    case VALUE_STRING:
        StringToNumber(v);
        v->val += by;
        break;
    case VALUE_INT32:
        v->v32 = Add32(v->v32, by);
        break;
    case VALUE_INT64:
        v->v64 = Add64(v->v64, by);
        break;
    case VALUE_BOOL:
    case VALUE_REAL:
        MakeNumber(v, v->val + by);
        break;
    default:
        // There is no second operand, so the value itself stands on both sides of the message.
        RValue_OperatorTypeError(op, v, v);
        break;
    }
}

} // namespace

RValue& RValue::operator++() {
    Step(this, 1, "++");
    return *this;
}

RValue& RValue::operator--() {
    Step(this, -1, "--");
    return *this;
}

// The result is real whatever numeric kind was on the left: an int32 5 plus 2.0 becomes the real
// 7.
RValue& RValue::operator+=(double x) {
    switch (Kind()) {
    case VALUE_STRING:
        Error_Report("unable to add a number to string");
        break;
    case VALUE_INT32:
        MakeNumber(this, v32 + x);
        break;
    case VALUE_INT64:
        MakeNumber(this, static_cast<double>(v64) + x);
        break;
    case VALUE_BOOL:
    case VALUE_REAL:
        MakeNumber(this, val + x);
        break;
    default: {
        // The type error prints two values, so the plain double is wrapped in a temporary one.
        RValue number{};
        MakeNumber(&number, x);
        RValue_OperatorTypeError("+=", this, &number);
        break;
    }
    }
    return *this;
}

// Unlike the double overload, integers keep their kind: an int32 5 plus 2 stays the int32 7, with
// wrapping on overflow.
RValue& RValue::operator+=(int n) {
    switch (Kind()) {
    case VALUE_STRING:
        Error_Report("unable to add a number to string");
        break;
    case VALUE_INT32:
        v32 = Add32(v32, n);
        break;
    case VALUE_INT64:
        v64 = Add64(v64, n);
        break;
    case VALUE_BOOL:
    case VALUE_REAL:
        MakeNumber(this, val + n);
        break;
    default: {
        RValue number{};
        MakeNumber(&number, n);
        RValue_OperatorTypeError("+=", this, &number);
        break;
    }
    }
    return *this;
}
