// Binary operator forms: the result is a copy of the left operand with the in-place
// operator applied. The result's old value is released.
#pragma once

#include <cstdint>

struct RValue;

void RValue_Add(RValue* result, const RValue* a, const RValue* b);
void RValue_Multiply(RValue* result, const RValue* a, const RValue* b);
void RValue_DivReal(RValue* result, const RValue* a, double x);
void RValue_MultiplyInt(RValue* result, const RValue* a, int32_t n);
void RValue_AddFromReal(RValue* result, double x, const RValue* b);
