// The variable reads of compiled code that report why they failed.
#pragma once

#include <cstdint>

class VVObjectBase;
struct RValue;

// Reads the variable through the target number; when that fails, reports why: an index out of
// range, no instance of the object, or the failed read itself.
void VM_VariableGetError(int32_t target, int32_t variableId, int32_t arrayIndex, RValue* out);
// The name of an object by its index, for the error texts above; set at start-up.
void VM_SetObjectNamer(const char* (*nameOf)(int32_t index));
// A read for code that knows self and other: a number-like target is a target number (-1 self's
// id, -2 other's) read as VM_VariableGetError does; an object target reads that object without
// creating anything; any other target leaves out untouched.
void Variable_GetWithSelfOther(const RValue* target, int32_t slotId, int32_t arrayIndex,
                               RValue* out, VVObjectBase* self, VVObjectBase* other);
