// The instances a script target names (self, other, all, an object with its descendants, an
// instance id), walked by run's instance iterator through calls set at start-up.
#pragma once

#include <cstdint>

class CInstance;
class VVObjectBase;

struct TargetInstanceCalls {
    // Calls visit with each instance the target names, in the iterator's order.
    void (*each)(int32_t target, VVObjectBase* self, VVObjectBase* other,
                 void (*visit)(VVObjectBase* instance, void* context), void* context) = nullptr;
    // The first instance the target names; null when there is none.
    VVObjectBase* (*first)(int32_t target, VVObjectBase* self, VVObjectBase* other) = nullptr;
    // The head of the current room's active list; null without a room.
    CInstance* (*roomFirstActive)() = nullptr;
};
void Target_SetInstanceCalls(const TargetInstanceCalls& calls);
// The calls set; ends the process when none are.
const TargetInstanceCalls& Target_InstanceCalls();

// The first instance an iteration over the target yields (self, other, all, the global object,
// an object's instances or an instance id); null when there is none.
VVObjectBase* Instance_FirstOfTarget(VVObjectBase* self, VVObjectBase* other, int32_t target);
