// The maths group: direct-call entries that compiled scripts call with plain numbers, and the
// formulas the built-ins share with them.
#pragma once

#include <cstdint>

struct RValue;

double Math_Abs(double x);
double Math_Clamp(double x, double lo, double hi);
double Math_Cos(double x);
double Math_DegToRad(double x);
float Math_LengthDirX(float length, float direction);
float Math_LengthDirY(float length, float direction);
// The argument that wins, copied into the result (the number 0 without arguments).
RValue* Math_Max(RValue* result, int32_t argc, RValue** args);
RValue* Math_Min(RValue* result, int32_t argc, RValue** args);
float Math_PointDirection(float x1, float y1, float x2, float y2);
// One generator draw each.
double Math_Random(double n);
double Math_RandomRange(double a, double b);
double Math_Sign(double x);

// Two generator draws (low word, then high word) made into a 63-bit value reduced by |n|,
// carrying the sign of n; 0 for n = 0.
int64_t Random_Int64(int64_t n);
