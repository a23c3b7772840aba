// The variable read compiled code falls back to when its fast path failed.
#pragma once

#include <cstdint>

struct RValue;

// Reads the variable through the target number; when that fails, reports why: an index out of
// range, no instance of the object, or the failed read itself.
void VM_VariableGetError(int32_t target, int32_t variableId, int32_t arrayIndex, RValue* out);
