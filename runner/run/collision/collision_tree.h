// The collision tree: an R-tree of the bounding boxes of the instances that take part in
// collisions, the dirty-bounds and collision-check work lists that feed it, and the pass that
// turns overlaps into Collision events.
#pragma once

#include <cstdint>

#include "runner/core/instances/instance_list.h"

class CInstance;
class CObject;
template <class DATATYPE, class ELEMTYPE, class ELEMTYPEREAL, int TMAXNODES, int TMINNODES>
class RTree;
using CollisionRTree = RTree<CInstance*, float, float, 6, 2>;

struct CollisionTreeState {
    // Instances whose bounding box must be recomputed before the next collision query.
    InstanceList dirtyBounds;
    // Instances to be queried in the next collision pass.
    InstanceList collisionCheck;
    // Raised once a collision query names all instances: every instance then enters the tree.
    bool allObjectsCollide = false;
    // The number of the current collision pass; only grows.
    int32_t passNumber = 0;
};
extern CollisionTreeState g_CollisionTree;

// The tree, or null before anything entered it.
CollisionRTree* CollisionTree_Get();
// The instance flags that keep an instance out of the tree; rollback adds managed.
uint32_t CollisionTree_SkipMask();
// Replaces the tree by an empty one and empties both work lists.
void CollisionTree_Reset();
// Replaces the tree by an empty one and re-enters the current room's active instances; with
// resetInterest, the interest that queries gave objects is forgotten first.
void CollisionTree_Rebuild(bool resetInterest);
// Makes the tree when there is none, recomputes the instance's box (entering it) and queues it.
void CollisionTree_AddInstance(CInstance* instance);
// Puts the instance on the dirty-bounds list when it takes part in collisions, then queues it
// for checking.
void CollisionTree_MarkDirty(CInstance* instance);
// Queues the instance for the next collision pass when its object has Collision events.
void CollisionTree_QueueForChecking(CInstance* instance);
// Re-enters the instance under its new bounding box; previous is {left, top, right, bottom}.
void CollisionTree_UpdateInstance(CInstance* instance, const float previous[4]);
// Takes the instance out of the tree and off both work lists.
void CollisionTree_RemoveInstance(CInstance* instance);
// Recomputes the bounding box of every live instance on the dirty-bounds list and empties it.
void CollisionTree_SettleDirtyBounds();
// Gives the object, and each descendant without its own, the interest of a collision query.
void CollisionTree_MarkInterest(CObject* object);
// Enters the instance under its current box (recomputed first when stale) unless it is
// skipped or in the tree already.
void CollisionTree_EnterForQuery(CInstance* instance);

// The collision pass of the update: queries moved instances against the tree and runs the
// Collision events of the overlapping pairs.
void Collision_ProcessEvents();
