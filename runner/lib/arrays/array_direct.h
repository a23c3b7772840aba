// The direct-call entry of the array built-ins for compiled scripts.
#pragma once

#include <cstdint>

struct RValue;

// array_get for compiled code: a value that is not an array gives undefined without an error.
// With the flag the element is made an array when it is not one and the result is a ptr to its
// cell.
RValue* Array_GetDirect(RValue* result, RValue* array, int32_t index, bool flag);
