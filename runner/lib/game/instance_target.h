// Instance targets of the instance built-ins: reading a target from an argument, answering an
// instance as a reference, existence, and the room's live and deactivated instance arrays.
#pragma once

#include <cstdint>
#include <vector>

#include "runner/core/instances/instance.h"
#include "runner/run/collision/collision_candidates.h"
#include "runner/run/objects/instance_iterator.h"

struct RValue;
class VVObjectBase;

// A target number from a number, an instance or object reference, or an instance value.
int32_t InstanceTarget_Read(RValue* args, int32_t position);
// Releases the result and stores an instance reference to the id.
void InstanceTarget_SetRef(RValue* result, int32_t id);
// Whether the value names at least one live instance; references of other kinds, undefined
// and arrays name none.
bool InstanceTarget_Exists(VVObjectBase* self, VVObjectBase* other, const RValue* value);

// Visits the live instances the target number names, in instance_find's order, while visit
// answers true.
template <class Visit>
void InstanceTarget_ForEachLive(int32_t target, VVObjectBase* self, VVObjectBase* other,
                                Visit&& visit) {
    InstanceIterator it;
    for (it.Init(target, self, other); it.Current(); it.Next()) {
        CInstance* i = Collision_AsInstance(it.Current());
        if (i && i->IsLive() && !visit(i)) return;
    }
}

// The live instance instance_find(target, n) answers, or null.
CInstance* InstanceTarget_FindNth(int32_t target, VVObjectBase* self, VVObjectBase* other,
                                  int32_t n);

// The current room's live active instances, and its deactivated ones (flagged deactivated and
// neither dead nor deferred), including those whose flag changed this step; valid until the
// next call.
const std::vector<CInstance*>& InstanceList_GetActive();
const std::vector<CInstance*>& InstanceList_GetDeactivated();
