// Which instances the collision tree holds: entering and leaving it as bounding boxes change,
// the two work lists that feed it, and its reset and rebuild.
#include "runner/run/collision/collision_tree.h"

#include <memory>

#include "runner/core/instances/instance.h"
#include "runner/core/system/rollback_flags.h"
#include "runner/run/collision/rtree.h"
#include "runner/run/objects/object.h"
#include "runner/run/rooms/room.h"

// Keeps the tree's entries in step with the instances' bounding boxes. A changed instance goes
// through CollisionTree_MarkDirty onto the dirty list and, if its object has collisions, the check
// list. CollisionTree_SettleDirtyBounds must empty the first before a search, and the collision
// pass drains the second. The in-tree flag of an instance tells whether an entry has to be removed
// before a new one is inserted.
CollisionTreeState g_CollisionTree;

namespace {

std::unique_ptr<CollisionRTree> g_tree;

bool TakesPartInCollisions(const CInstance* instance) {
    const CObject* o = instance->object;
    return (o && o->HasFlag(OBJECT_COLLISIONS | OBJECT_COLLISION_INTEREST)) || instance->IsSolid();
}

// Whether an instance with a new box belongs in the tree.
bool MayEnterTree(const CInstance* instance) {
    const CObject* o = instance->object;
    // An instance that is no longer live may still have its existing entry moved, but gets no
    // first entry.
    if (!instance->IsInTree() && !instance->IsLive()) return false;
    // Entries must not change while a search is running through the tree.
    if (!o || (g_tree && g_tree->IsSearching()) || !o->HasFlag(OBJECT_MAY_ENTER_TREE)) return false;
    if (!g_CollisionTree.allObjectsCollide && !TakesPartInCollisions(instance)) return false;
    return !(instance->IsManaged() && Rollback_GameRunning);
}

void BoxOf(const CInstance* i, float min[2], float max[2]) {
    // Edges may come swapped, so each axis is put in order: left 40 and right 10 give min 10 and
    // max 40.
    min[0] = i->bbox_left < i->bbox_right ? i->bbox_left : i->bbox_right;
    max[0] = i->bbox_left < i->bbox_right ? i->bbox_right : i->bbox_left;
    min[1] = i->bbox_top < i->bbox_bottom ? i->bbox_top : i->bbox_bottom;
    max[1] = i->bbox_top < i->bbox_bottom ? i->bbox_bottom : i->bbox_top;
}

CollisionRTree& Tree() {
    if (!g_tree) g_tree = std::make_unique<CollisionRTree>();
    return *g_tree;
}

void Insert(CInstance* instance) {
    float min[2], max[2];
    BoxOf(instance, min, max);
    Tree().Insert(min, max, instance);
    instance->SetInTree(true);
}

} // namespace

// Null until something has created the tree, so callers check the result.
CollisionRTree* CollisionTree_Get() {
    return g_tree.get();
}

uint32_t CollisionTree_SkipMask() {
    return INSTANCE_FLAGS_NOT_LIVE | (Rollback_GameRunning ? INSTANCE_FLAG_MANAGED : 0u);
}

// Moving to the front keeps an instance on the list once, however often it is queued.
void CollisionTree_QueueForChecking(CInstance* instance) {
    if (instance->object && instance->object->HasFlag(OBJECT_COLLISIONS))
        InstanceList_MoveToFront(&g_CollisionTree.collisionCheck, instance,
                                 &CInstance::collisionCheckLink);
}

void CollisionTree_MarkDirty(CInstance* instance) {
    if (TakesPartInCollisions(instance))
        InstanceList_MoveToFront(&g_CollisionTree.dirtyBounds, instance,
                                 &CInstance::dirtyBoundsLink);
    CollisionTree_QueueForChecking(instance);
}

// previous holds left, top, right and bottom of the box the entry was made with, in either order
// per axis: {40, 5, 10, 25} removes the entry at (10, 5)-(40, 25). The new entry takes the
// instance's current box.
void CollisionTree_UpdateInstance(CInstance* instance, const float previous[4]) {
    if (!MayEnterTree(instance)) return;
    if (instance->IsInTree() && g_tree) {
        const float min[2] = {previous[0] < previous[2] ? previous[0] : previous[2],
                              previous[1] < previous[3] ? previous[1] : previous[3]};
        const float max[2] = {previous[0] < previous[2] ? previous[2] : previous[0],
                              previous[1] < previous[3] ? previous[3] : previous[1]};
        g_tree->Remove(min, max, instance);
    }
    Insert(instance);
}

// The entry is looked up by the current box, so this must run before the box changes. Both work
// lists are left even if the instance had no entry, or a later pass would still reach it.
void CollisionTree_RemoveInstance(CInstance* instance) {
    if (instance->IsInTree()) {
        if (g_tree) {
            float min[2], max[2];
            BoxOf(instance, min, max);
            g_tree->Remove(min, max, instance);
        }
        instance->SetInTree(false);
    }
    InstanceList_Unlink(instance, &CInstance::dirtyBoundsLink);
    InstanceList_Unlink(instance, &CInstance::collisionCheckLink);
}

void CollisionTree_SettleDirtyBounds() {
    InstanceList& list = g_CollisionTree.dirtyBounds;
    while (CInstance* i = list.first) {
        // Unlinking comes first so that the loop advances, also past dead instances, whose boxes
        // are not computed.
        InstanceList_Unlink(i, &CInstance::dirtyBoundsLink);
        if (!i->IsDead()) i->ComputeBoundingBox(true);
    }
}

// The in-tree flags of the instances are left as they are; CollisionTree_Rebuild clears them for
// the current room.
void CollisionTree_Reset() {
    g_tree = std::make_unique<CollisionRTree>();
    InstanceList_Clear(&g_CollisionTree.dirtyBounds, &CInstance::dirtyBoundsLink);
    InstanceList_Clear(&g_CollisionTree.collisionCheck, &CInstance::collisionCheckLink);
}

void CollisionTree_Rebuild(bool resetInterest) {
    g_tree = std::make_unique<CollisionRTree>();
    CRoom* room = Run_CurrentRoom;
    if (!room) return;
    if (resetInterest) {
        // Entries kept by a query's interest would otherwise go stale off the dirty list.
        g_CollisionTree.allObjectsCollide = false;
        for (auto& node : Object_Table())
            node.value->flags &= ~OBJECT_COLLISION_INTEREST;
    }
    for (CInstance* i = room->active.first; i; i = i->nextInRoom) {
        // The old entries went with the old tree, so the flag is cleared before the box is
        // computed; otherwise an update would try to remove an entry the new tree never had.
        i->SetInTree(false);
        i->SetFlag(INSTANCE_FLAG_BBOX_DIRTY, true);
        CollisionTree_MarkDirty(i);
        if (i->IsLive() && i->object && i->object->HasFlag(OBJECT_MAY_ENTER_TREE))
            i->ComputeBoundingBox(true);
    }
    // Deactivated instances only lose the flag and are not entered again here.
    for (CInstance* i = room->deactivated.first; i; i = i->nextInRoom)
        i->SetInTree(false);
}

void CollisionTree_AddInstance(CInstance* instance) {
    // Called for its effect: it creates the tree if there is none yet.
    Tree();
    instance->ComputeBoundingBox(true);
    CollisionTree_QueueForChecking(instance);
}

// Descends to the children because a query for an object also matches its descendants.
void CollisionTree_MarkInterest(CObject* object) {
    if (object->HasFlag(OBJECT_COLLISIONS | OBJECT_COLLISION_INTEREST)) return;
    object->flags |= OBJECT_COLLISION_INTEREST;
    for (auto& child : object->children)
        CollisionTree_MarkInterest(child.value);
}

void CollisionTree_EnterForQuery(CInstance* instance) {
    if (instance->HasFlag(CollisionTree_SkipMask()) || !instance->GetMaskSprite()) return;
    // A dirty box is recomputed before the flag is read, so the entry is made with current edges
    // and not made twice if the instance is in the tree by then.
    if (instance->IsBBoxDirty()) instance->ComputeBoundingBox(true);
    if (!instance->IsInTree()) Insert(instance);
}
