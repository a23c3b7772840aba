// Comparing values: -1, 0, 1, or -2 when the two cannot be ordered.
#pragma once

#include <cstdint>

struct RValue;

// The tolerance of every value comparison (math_set_epsilon).
extern double g_MathEpsilon;

constexpr int32_t COMPARE_UNORDERED = -2;

// Reports conversion failures and array misuse when report is set; unset operands always.
int32_t RValue_Compare(const RValue* left, const RValue* right, double epsilon, bool report);

bool RValue_Equals(const RValue* a, const RValue* b);
bool RValue_EqualsInt(const RValue* a, int32_t n);
bool RValue_GreaterThanInt(const RValue* a, int32_t n);
bool RValue_LessEqualInt(const RValue* a, int32_t n);
bool RValue_GreaterEqualReal(const RValue* a, double x);
// n compared with a: true when n is greater.
bool Int_GreaterThanValue(int32_t n, const RValue* a);
