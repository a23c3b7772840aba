// Temporary definitions of what the frame calls from work that lands separately.
#include "runner/run/collision_tree.h"
#include "runner/run/room.h"

void CRoom::ActivatePending() {}

void CRoom::CleanupDeadInstances() {}

void CRoom::UpdateLayerAnimation() {}
