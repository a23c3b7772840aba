// New arrays made by built-ins: stamped with the current copy-on-write owner, filled with
// copies of values.
#pragma once

#include <cstdint>

struct RValue;
struct RValueArray;

// Makes the value a new array of n cells holding the number 0.
RValueArray* ArrayResult_Make(RValue* value, int32_t n);
// Stores a counted copy of the source in cell i (no copy-on-write, no growth; an index outside
// the array stores nothing), with the array's holder as the collector's owner.
void ArrayResult_Store(RValueArray* array, int32_t i, const RValue* source);
// Appends a counted copy of the source.
void ArrayResult_Append(RValueArray* array, const RValue* source);
