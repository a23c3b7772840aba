// The object of an instance: taking an object's defaults, the two-phase change of object, and
// leaving the room's lists.
#include "runner/core/instances/instance.h"
#include "runner/core/util/pointer_list.h"
#include "runner/run/collision/collision_tree.h"
#include "runner/run/frame/deferred_changes.h"
#include "runner/run/objects/object.h"
#include "runner/run/rooms/room.h"

namespace {

// The solid, visible and persistent bits from the object, with the collision tree in step.
void TakeObjectBits(CInstance* instance, const CObject* o) {
    if (o->HasFlag(OBJECT_SOLID)) {
        instance->SetFlag(INSTANCE_FLAG_SOLID | INSTANCE_FLAG_BBOX_DIRTY, true);
        CollisionTree_MarkDirty(instance);
    } else {
        instance->SetSolid(false);
        // Losing solidity is not enough to leave the tree. The instance stays if every object
        // collides or if its object has either collision flag.
        if (!g_CollisionTree.allObjectsCollide &&
            !o->HasFlag(OBJECT_COLLISIONS | OBJECT_COLLISION_INTEREST))
            CollisionTree_RemoveInstance(instance);
    }
    instance->SetVisible(o->HasFlag(OBJECT_VISIBLE));
    instance->SetPersistent(o->HasFlag(OBJECT_PERSISTENT));
}

} // namespace

void CInstance::SetObjectIndex(int32_t index, bool addToObject) {
    object_index = index == -1 ? 0 : index;
    // The old object must drop the instance while the pointer still reaches it. If the new index
    // names no object, the instance is left with none and takes no defaults.
    if (object) {
        object->RemoveInstance(this);
        object = nullptr;
    }
    CObject* o = Object_Get(index);
    if (!o) return;
    object = o;
    // With addToObject false the instance takes the defaults below without being listed under the
    // object here.
    if (addToObject) o->AddInstance(this);
    mask_index = o->maskIndex;
    depth = static_cast<float>(o->depth);
    TakeObjectBits(this, o);
    SetSpriteIndex(o->spriteIndex);
    SetManaged(o->HasFlag(OBJECT_MANAGED));
    SetFlag(INSTANCE_FLAG_BBOX_DIRTY, true);
    CollisionTree_MarkDirty(this);
}

void CInstance::ChangeObject(int32_t index) {
    // First phase of a change: the instance takes on the new object now, while the objects' lists
    // wait for CommitObjectChange. AddOnce keeps a single entry however often it changes before
    // then.
    Run_ObjectChangeList().AddOnce(this);
    SetObjectChangePending(true);
    // Only the first change records the old object. Going from A to B to C before a commit keeps
    // A, whose list still holds the instance; the commit then removes it from A and adds it to C.
    if (!previousObject) previousObject = object;
    object_index = index;
    object = Object_Get(index);
    if (!object) return;
    // Unlike SetObjectIndex, a change leaves the instance's depth and managed flag as they were.
    mask_index = object->maskIndex;
    TakeObjectBits(this, object);
    SetSpriteIndex(object->spriteIndex);
    // The old body goes first, as its shape came from the old object; a new one is made only if
    // the new object uses physics.
    ReleasePhysicsBody();
    if (object->usesPhysics) CreatePhysicsBody(Run_CurrentRoom);
    SetFlag(INSTANCE_FLAG_BBOX_DIRTY, true);
    CollisionTree_MarkDirty(this);
}

void CInstance::CommitObjectChange() {
    if (previousObject) {
        previousObject->RemoveInstance(this);
        previousObject = nullptr;
    }
    if (object) object->AddInstance(this);
}

void CInstance::RemoveFromLists() {
    Run_RemoveFromPendingLists(this);
    CollisionTree_RemoveInstance(this);
    // Which object lists the instance depends on whether a pending change was committed, so both
    // are asked to drop it.
    if (previousObject) previousObject->RemoveInstance(this);
    if (object) object->RemoveInstance(this);
    previousObject = nullptr;
    object = nullptr;
}
