// Value copies that take their reference and inform the collector, and the predicate call of
// the array built-ins.
#pragma once

#include <cstdint>

class VVObjectBase;
struct RValue;

// For a string, array or object source: the destination's payload becomes the source's
// pointer with the reference that kind needs, and arrays and objects pass the write barrier
// from the current owner. Other kinds are left to the caller.
void RValue_CopyWithBarrier(RValue* destination, const RValue* source);
// Calls the value when it holds a script function and returns what the call returns (0 done,
// 2 a script exception is in flight); 1 (true) for any other value.
int32_t Array_CallMethodOrTrue(VVObjectBase* self, VVObjectBase* other, RValue* result,
                               const RValue* value, int32_t argc, RValue* args);
