// The error of an operator applied to operands of the wrong kinds.
#pragma once

struct RValue;

// Reports "invalid type for %s lhs=%s (type=%d), rhs=%s (type=%d)" with both operands as text.
void RValue_OperatorTypeError(const char* op, const RValue* left, const RValue* right);
