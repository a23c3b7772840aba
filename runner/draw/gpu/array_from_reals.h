// Script arrays of reals made by the drawing built-ins.
#pragma once

#include <cstdint>

struct RValue;

// The result becomes a new array holding the n reals.
void CreateArrayFromReals(RValue* result, const double* values, int32_t n);
