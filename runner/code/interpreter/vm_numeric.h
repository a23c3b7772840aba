// The number work that the typed operations and the fused handlers share: the remainder of
// two reals and a typed comparison read from the difference of its operands.
#pragma once

#include "runner/core/values/rvalue_compare.h"

#include <cmath>
#include <cstdint>

// fmod for the values an integer loop produces, exactly: integral operands below 2^53 take the
// integer remainder, which has the dividend's sign as fmod's does.
inline __attribute__((always_inline)) double VM_Remainder(double a, double b) {
    // Counters and indices: 32-bit division is the cheapest exact one.
    constexpr double kInt32 = 2147483647.0;
    if (std::fabs(a) <= kInt32 && std::fabs(b) <= kInt32) {
        const int32_t ia = int32_t(a), ib = int32_t(b);
        if (ia == a && ib == b && ib != 0) {
            const int32_t r = ia % ib;
            return r == 0 ? std::copysign(0.0, a) : double(r);
        }
    }
    constexpr double kExact = 9007199254740992.0;
    if (std::fabs(a) < kExact && std::fabs(b) < kExact && a == std::trunc(a) && b == std::trunc(b) && b != 0) {
        const double r = double(int64_t(a) % int64_t(b));
        return r == 0 ? std::copysign(0.0, a) : r;
    }
    return std::fmod(a, b);
}

// A typed comparison (kinds 1 to 6: <, <=, ==, !=, >=, >) of two numbers from left - right,
// within the math epsilon.
inline __attribute__((always_inline)) bool VM_CompareDifference(uint32_t kind, double d) {
    const double e = g_MathEpsilon;
    switch (kind) {
    case 1: return d < -e;
    case 2: return d <= e;
    case 3: return d >= -e && d <= e;
    case 4: return d < -e || d > e;
    case 5: return d >= -e;
    default: return d > e;
    }
}

// The same comparison for differences that are not NaN: true when the difference lies inside
// [low, high], or outside it when `outside` is set. For a loop that tests many differences
// against one kind and epsilon.
struct VMCompareBand {
    double low;
    double high;
    bool outside;
    bool Holds(double d) const { return (low <= d && d <= high) != outside; }
};
inline VMCompareBand VM_CompareBand(uint32_t kind) {
    const double e = g_MathEpsilon;
    constexpr double kInf = HUGE_VAL;
    switch (kind) {
    case 1: return {-e, kInf, true};
    case 2: return {-kInf, e, false};
    case 3: return {-e, e, false};
    case 4: return {-e, e, true};
    case 5: return {-e, kInf, false};
    default: return {-kInf, e, true};
    }
}
