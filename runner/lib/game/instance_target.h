// Instance targets of the instance built-ins: reading a target from an argument, answering an
// instance as a reference, existence, and the room's live and deactivated instance arrays.
#pragma once

#include <cstdint>
#include <vector>

struct RValue;
class CInstance;
class VVObjectBase;

// A target number from a number, an instance or object reference, or an instance value.
int32_t InstanceTarget_Read(RValue* args, int32_t position);
// Releases the result and stores an instance reference to the id.
void InstanceTarget_SetRef(RValue* result, int32_t id);
// Whether the value names at least one live instance; references of other kinds, undefined
// and arrays name none.
bool InstanceTarget_Exists(VVObjectBase* self, VVObjectBase* other, const RValue* value);

// The current room's live active instances, and its deactivated ones (flagged deactivated and
// neither dead nor deferred), including those whose flag changed this step; valid until the
// next call.
const std::vector<CInstance*>& InstanceList_GetActive();
const std::vector<CInstance*>& InstanceList_GetDeactivated();
