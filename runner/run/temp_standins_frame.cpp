// Temporary definitions of what the frame calls from work that lands separately.
#include "runner/run/collision_tree.h"
#include "runner/run/room.h"
#include "runner/run/script_table.h"

void CRoom::ActivatePending() {}

void CRoom::CleanupDeadInstances() {}

void CRoom::UpdateLayerAnimation() {}


bool Script_Perform(int32_t, VVObjectBase*, VVObjectBase*, int32_t, RValue*, RValue*) {
    return false;
}
