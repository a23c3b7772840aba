// Script comparisons: loose equality (==), strict equality (===) and "less than".
#pragma once

#include <cstdint>

struct RValue;

// result: the number 1 when equal, else 0. Returns a conversion status.
int32_t JS_LooseEquals(RValue* result, const RValue* left, const RValue* right);
bool JS_StrictEquals(const RValue* left, const RValue* right);
// result: the number 1 or 0, or undefined when either side is NaN. leftFirst orders the two
// conversions to primitives. Returns a conversion status.
int32_t JS_LessThan(RValue* result, const RValue* left, const RValue* right, bool leftFirst);
