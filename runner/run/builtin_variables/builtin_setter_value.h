// The value conversions shared by the setters of built-in variables.
#pragma once

#include <cstdint>

struct RValue;

// The boolean tests a setter names: B1 the rounded value is not 0; B2 the rounded value is above
// 0.5; B3 the number is at least 0.5; B4 the number is above 0.5; B5 the argument reading of a
// bool.
enum BuiltinBoolTest : int32_t {
    BOOL_TEST_B1 = 1,
    BOOL_TEST_B2,
    BOOL_TEST_B3,
    BOOL_TEST_B4,
    BOOL_TEST_B5
};

// A real as it is; any other kind through RValue_ToReal, with its errors.
double BuiltinSet_Real(const RValue* value);
// The number rounded to the nearest integer, ties to even.
int32_t BuiltinSet_Int(const RValue* value);
// The number truncated, for the rows that say so.
int32_t BuiltinSet_IntTruncated(const RValue* value);
bool BuiltinSet_Bool(BuiltinBoolTest test, const RValue* value);
// The index of a handle of the ref type, without the range test; another ref type raises the
// argument reader's type error.
int32_t BuiltinSet_Handle(const RValue* value, uint32_t refTag);
