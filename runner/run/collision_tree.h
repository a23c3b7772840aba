// The collision tree's bookkeeping: the dirty-bounds and collision-check work lists, the
// in-tree membership of instances and the game-wide flags that decide who enters the tree.
#pragma once

#include <cstdint>

#include "runner/core/instance_list.h"

class CInstance;

struct CollisionTreeState {
    // Instances whose bounding box must be recomputed before the next collision query.
    InstanceList dirtyBounds;
    // Instances to be queried in the next collision pass.
    InstanceList collisionCheck;
    // While set, bounding-box changes do not touch the tree.
    bool searchInProgress = false;
    // Raised once a collision query names all instances: every instance then enters the tree.
    bool allObjectsCollide = false;
    // Set while a rollback game runs: managed instances stay out of the tree.
    bool rollback = false;
};
extern CollisionTreeState g_CollisionTree;

// Puts the instance on the dirty-bounds list when it takes part in collisions, then queues it
// for checking.
void CollisionTree_MarkDirty(CInstance* instance);
// Queues the instance for the next collision pass when its object has Collision events.
void CollisionTree_QueueForChecking(CInstance* instance);
// Re-enters the instance under its new bounding box; previous is {left, top, right, bottom}.
void CollisionTree_UpdateInstance(CInstance* instance, const float previous[4]);
// Takes the instance out of the tree and off both work lists.
void CollisionTree_RemoveInstance(CInstance* instance);

// Deletes the tree, makes an empty one and empties both work lists.
void CollisionTree_Reset();
// An empty tree with the current room's active instances re-entered; with resetInterest the
// inherited collision interest of every object is cleared first.
void CollisionTree_Rebuild(bool resetInterest);
// Makes the tree when there is none, enters the instance and queues it for checking.
void CollisionTree_AddInstance(CInstance* instance);
