// The script conversions of values: to a primitive, a number, a text, a truth value and the
// 32-bit integers, in the manner of ECMAScript 5.
#pragma once

#include <cstdint>

struct RValue;
class VVObjectBase;

// Status of the script conversions.
constexpr int32_t CONVERT_DONE = 0;
constexpr int32_t CONVERT_FAILED = 1;
constexpr int32_t CONVERT_EXCEPTION = 2;

// Hints of F_JS_ToPrimitive: a kind number; 1 asks for a string, 0, 7 and 10 for a number.
constexpr int32_t HINT_NONE = -1;
constexpr int32_t HINT_STRING = 1;
constexpr int32_t HINT_NUMBER = 0;

// Primitives are copied; objects go through JS_DefaultValue; other kinds fail with a report.
int32_t F_JS_ToPrimitive(RValue* result, const RValue* value, int32_t hint);
// The object's valueOf (and toString, for string hints and dates) called until one gives a
// primitive. A null object has no members.
int32_t JS_DefaultValue(VVObjectBase* object, RValue* result, int32_t hint);
// The value as a number, or an int64 for hexadecimal text beyond 32 bits (or with forceInt64).
// Malformed text gives the invalid marker (NaN); kinds without a number leave the result as the
// caller set it.
int32_t JS_ToNumber(RValue* result, const RValue* value, bool forceInt64);
// The value as a string value.
int32_t JS_ToString(RValue* result, const RValue* value);
bool JS_ToBoolean(const RValue* value);
// The value as a number holding its ToInt32 / ToUint32 integer.
int32_t JS_ToInt32(RValue* result, const RValue* value);
int32_t JS_ToUint32(RValue* result, const RValue* value);
