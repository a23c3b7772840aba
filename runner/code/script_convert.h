// The script number conversion of values.
#pragma once

#include <cstdint>

struct RValue;

// Status of the script conversions.
constexpr int32_t CONVERT_DONE = 0;
constexpr int32_t CONVERT_FAILED = 1;
constexpr int32_t CONVERT_EXCEPTION = 2;

// The value as a number (or an int64). Numbers and bools by their payload, int32 and ref by
// their low 32 bits, int64 by its value, null and undefined as 0, objects as NaN (no object
// has a primitive value yet); other kinds, strings among them until the script text reader
// exists, leave the result as the caller set it.
int32_t JS_ToNumber(RValue* result, const RValue* value, bool forceInt64);
