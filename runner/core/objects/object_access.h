// Variable cells of objects for compiled code, and a pointer read.
#pragma once

#include <cstdint>

struct RValue;
class VVObjectBase;

// The object's cell of the slot id along its prototype chain, created when absent.
RValue* VVObjectBase_GetVariable(VVObjectBase* object, int32_t slotId);
// The object's own cell of the slot id, created when absent.
RValue* VVObjectBase_GetOwnVariable(VVObjectBase* object, int32_t slotId);
// The pointer stored at the address.
void* Pointer_Read(void* const* address);
