// Binary operator forms; a result left half-built by an exception is released.
#include "runner/core/values/rvalue_binary.h"

#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_copy.h"

namespace {

// Forms result = a op b from the in-place operators: Apply copies the left operand into result and
// runs the operator on it. The forms that take a plain number first wrap it with Number into a
// real on the stack, which holds no reference and needs no release.
void Number(RValue* v, double x) {
    v->val = x;
    v->flags = 0;
    v->kind = VALUE_REAL;
}

// result = first, then result op= second; second is read before result is written.
template <typename Op>
void Apply(RValue* result, const RValue* first, const RValue* second, Op op) {
    RValue aside{};
    // For x = a + x the copy of a would overwrite the right operand, so it is kept aside with a
    // reference of its own.
    if (second == result) {
        RValue_Copy(&aside, second);
        second = &aside;
    }
    *result = *first;
    try {
        op(*result, *second);
    } catch (...) {
        RValue_Free(result);
        RValue_Free(&aside);
        throw;
    }
    RValue_Free(&aside);
}

} // namespace

void RValue_Add(RValue* result, const RValue* a, const RValue* b) {
    Apply(result, a, b, [](RValue& l, const RValue& r) { l += r; });
}

void RValue_Multiply(RValue* result, const RValue* a, const RValue* b) {
    Apply(result, a, b, [](RValue& l, const RValue& r) { l *= r; });
}

void RValue_DivReal(RValue* result, const RValue* a, double x) {
    RValue divisor{};
    Number(&divisor, x);
    Apply(result, a, &divisor, [](RValue& l, const RValue& r) { l /= r; });
}

void RValue_MultiplyInt(RValue* result, const RValue* a, int32_t n) {
    RValue factor{};
    // Each 32-bit integer is exact as a double, so nothing is lost.
    Number(&factor, n);
    Apply(result, a, &factor, [](RValue& l, const RValue& r) { l *= r; });
}

void RValue_AddFromReal(RValue* result, double x, const RValue* b) {
    RValue number{};
    Number(&number, x);
    Apply(result, &number, b, [](RValue& l, const RValue& r) { l += r; });
}
