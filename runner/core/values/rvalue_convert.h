// Converting values to booleans, integers, reals and pointers; failures are script errors
// and give 0.
#pragma once

#include <cstdint>

struct RValue;

bool RValue_ToBool(const RValue* value);
int32_t RValue_ToInt32(const RValue* value);
int64_t RValue_ToInt64(const RValue* value);
double RValue_ToReal(const RValue* value);
void* RValue_ToPointer(const RValue* value);

// RValue_ToBool.
bool RValue_IsTrue(const RValue* value);
// The payload of a number, else RValue_ToReal.
double RValue_AsReal(const RValue* value);
// RValue_ToInt32.
int32_t RValue_AsInt(const RValue* value);
// The number a real, bool or integer value holds, without an error; false for other kinds.
bool RValue_NumberOf(const RValue* value, double* out);

// Truncation toward zero as the processor does it: NaN and values outside the range give
// the smallest integer.
int32_t Double_TruncInt32(double d);
int64_t Double_TruncInt64(double d);
