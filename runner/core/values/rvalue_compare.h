// Comparing values: -1, 0, 1, or -2 when the two cannot be ordered.
#pragma once

#include <cmath>
#include <cstdint>

#include "runner/core/values/rvalue.h"

// The tolerance of every value comparison (math_set_epsilon).
extern double g_MathEpsilon;

constexpr int32_t COMPARE_UNORDERED = -2;

// RValue_Compare of any pair but two reals whose difference is a number.
int32_t RValue_CompareKinds(const RValue* left, const RValue* right, double epsilon, bool report);

// Reports conversion failures and array misuse when report is set; unset operands always. Two
// reals, the common case, compare without a call.
inline int32_t RValue_Compare(const RValue* left, const RValue* right, double epsilon,
                              bool report) {
    if (left->Kind() == VALUE_REAL && right->Kind() == VALUE_REAL) {
        const double d = left->val - right->val;
        if (!std::isnan(d)) return std::fabs(d) <= epsilon ? 0 : (d < 0 ? -1 : 1);
    }
    return RValue_CompareKinds(left, right, epsilon, report);
}

bool RValue_Equals(const RValue* a, const RValue* b);
bool RValue_EqualsInt(const RValue* a, int32_t n);
bool RValue_GreaterThanInt(const RValue* a, int32_t n);
bool RValue_LessEqualInt(const RValue* a, int32_t n);
bool RValue_GreaterEqualReal(const RValue* a, double x);
// n compared with a: true when n is greater.
bool Int_GreaterThanValue(int32_t n, const RValue* a);
