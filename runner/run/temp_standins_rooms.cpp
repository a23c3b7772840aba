// Temporary stand-ins for what other helpers are writing now.
#include "runner/run/collision_tree.h"
#include "runner/run/frame.h"
#include "runner/run/frame_tick.h"

bool Run_GameRunning = true;

void Run_ApplyDeferredChanges() {}

void CollisionTree_Reset() {}

void CollisionTree_Rebuild(bool) {}

void CollisionTree_AddInstance(CInstance*) {}
