// Which instances the collision tree holds and the two work lists that feed it.
#include "runner/run/collision_tree.h"

#include "runner/core/instance.h"
#include "runner/run/object.h"

// Holds the work lists and flags that the functions below share. Marking an instance dirty may put
// it on both lists, updating it may set its in-tree flag, and removing it undoes all of that.
CollisionTreeState g_CollisionTree;

namespace {

// A solid instance takes part even without an object.
bool TakesPartInCollisions(const CInstance* instance) {
    const CObject* o = instance->object;
    return (o && o->HasFlag(OBJECT_COLLISIONS | OBJECT_COLLISION_INTEREST)) || instance->IsSolid();
}

// Whether an instance with a new box belongs in the tree.
bool MayEnterTree(const CInstance* instance) {
    const CObject* o = instance->object;
    // An instance already in the tree passes even when it is no longer live.
    if (!instance->IsInTree() && !instance->IsLive()) return false;
    if (!o || g_CollisionTree.searchInProgress || !o->HasFlag(OBJECT_MAY_ENTER_TREE)) return false;
    if (!g_CollisionTree.allObjectsCollide && !TakesPartInCollisions(instance)) return false;
    return !(instance->IsManaged() && g_CollisionTree.rollback);
}

} // namespace

void CollisionTree_QueueForChecking(CInstance* instance) {
    if (instance->object && instance->object->HasFlag(OBJECT_COLLISIONS))
        InstanceList_MoveToFront(&g_CollisionTree.collisionCheck, instance,
                                 &CInstance::collisionCheckLink);
}

// The two lists filter differently: a solid instance whose object lacks OBJECT_COLLISIONS gets its
// bounds refreshed but is not queued for checking.
void CollisionTree_MarkDirty(CInstance* instance) {
    if (TakesPartInCollisions(instance))
        InstanceList_MoveToFront(&g_CollisionTree.dirtyBounds, instance,
                                 &CInstance::dirtyBoundsLink);
    CollisionTree_QueueForChecking(instance);
}

void CollisionTree_UpdateInstance(CInstance* instance, const float[4]) {
    // A refusal leaves the in-tree flag as it was.
    if (!MayEnterTree(instance)) return;
    instance->SetInTree(true);
}

void CollisionTree_RemoveInstance(CInstance* instance) {
    instance->SetInTree(false);
    InstanceList_Unlink(instance, &CInstance::dirtyBoundsLink);
    InstanceList_Unlink(instance, &CInstance::collisionCheckLink);
}
