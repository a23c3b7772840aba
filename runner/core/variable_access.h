// Reading and writing variables of one object and of the global object by slot id.
#pragma once

#include <cstdint>

class VVObjectBase;
struct RValue;

// The object holding the variable being read (null outside a read).
extern VVObjectBase* CurrentVariableOwner;
// Set when a read through a target number found no instance.
extern bool VariableInstanceNotFound;

// Reads one object's variable, along its prototype chain; with prepare a missing variable is
// created holding a new array. False (out unset) when the variable does not exist.
bool Variable_GetFromObject(VVObjectBase* object, int32_t slotId, int32_t arrayIndex, RValue* out, bool prepare,
                            bool grow);
// Writes one object's variable (an instance's built-ins through their setters).
bool Variable_SetOnObject(VVObjectBase* object, int32_t slotId, int32_t arrayIndex, const RValue* value);
// Reads through a target number: -3 the first live instance of the current room, 0 to 99999 an
// object's first live instance, 100000 and above an instance id. False, with
// VariableInstanceNotFound set, when no instance is found.
bool Variable_GetFromInstances(int32_t target, int32_t slotId, int32_t arrayIndex, RValue* out, bool prepare,
                               bool grow);
bool Variable_Global_Get(int32_t slotId, int32_t arrayIndex, RValue* out, bool prepare, bool grow);
void Variable_Global_Set(int32_t slotId, int32_t arrayIndex, const RValue* value);
