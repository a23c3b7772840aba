// The records of the debugger's replies: values, variable lists, instances, containers.
#pragma once

#include <cstdint>

#include "runner/debug/link/debug_wire.h"

class CInstance;
class VVObjectBase;
struct RValue;
struct RValueArray;
struct VMContext;

void Debug_WriteValue(CDebugWriter& out, const RValue* value);
// Every variable of the object's own map: slot id and value.
void Debug_WriteObjectVariables(CDebugWriter& out, VVObjectBase* object, bool on);
// The instance's own variables: slot id below the user-variable limit, else -1 and the name.
void Debug_WriteInstanceVariables(CDebugWriter& out, VVObjectBase* instance, bool on);
// The variables of a struct and its prototype chain: name and value.
void Debug_WriteStructVariables(CDebugWriter& out, VVObjectBase* object, bool on);
// Self or other of a frame: the instance id, else -1 and the struct (unset when none).
void Debug_WriteSelf(CDebugWriter& out, VVObjectBase* object);
// The paused frame's arguments and its callers, newest first; only 0xFFFFFFFF when off.
void Debug_WriteCallStack(CDebugWriter& out, VMContext* frame, bool on);
void Debug_WriteGlobals(CDebugWriter& out, bool on);
void Debug_WriteInstance(CDebugWriter& out, CInstance* instance);
void Debug_WriteInstanceList(CDebugWriter& out, bool on);
// A page of a container (kind 0 list .. 5 grid); 0xFFFFFFFF when it does not exist.
void Debug_WriteContainer(CDebugWriter& out, uint32_t kind, int32_t index, int32_t start);
void Debug_WriteDsCounts(CDebugWriter& out);
// Stores a value into a container; false when the container or the position does not exist.
bool Debug_StoreContainerValue(uint32_t kind, int32_t index, int32_t position, int32_t row,
                               const RValue* value);
// Whether the address is a live collected object, or the record of a live array.
VVObjectBase* Debug_LiveObject(uint64_t address);
RValueArray* Debug_LiveArray(uint64_t address);
