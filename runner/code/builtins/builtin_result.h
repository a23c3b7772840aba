// Result helpers of the built-ins.
#pragma once

#include <cstdint>

struct RValue;

// Each releases the result and stores the value.
void RealResult(RValue* result, double number);
void BoolResult(RValue* result, bool value);
void IntResult(RValue* result, int32_t number);
