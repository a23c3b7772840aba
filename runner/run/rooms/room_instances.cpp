// A room's instance lists: entering new instances, sweeping dead ones, removing, detaching,
// moving instances between the active and deactivated lists, and freeing whole lists.
#include "runner/run/rooms/room.h"

#include "runner/core/errors/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_id_map.h"
#include "runner/core/objects/object_container.h"
#include "runner/core/util/pointer_list.h"
#include "runner/layer/layers/layer.h"
#include "runner/net/rollback_frame.h"
#include "runner/run/collision/collision_tree.h"
#include "runner/run/events/event.h"
#include "runner/run/events/event_dispatch.h"
#include "runner/run/frame/deferred_changes.h"
#include "runner/run/objects/instance_commands.h"
#include "runner/run/objects/object.h"

namespace {

// Above this many deaths in one sweep the collision tree is rebuilt in bulk.
constexpr int32_t kBulkRebuildDeaths = 250;

// Whether the object or one of its ancestors takes part in collisions.
bool HasCollisionInterest(const CObject* object) {
    // The walk starts at the object itself and climbs through parent until it runs out, so a null
    // object gives false.
    for (const CObject* o = object; o; o = o->parent)
        if (o->HasFlag(OBJECT_COLLISIONS | OBJECT_COLLISION_INTEREST)) return true;
    return false;
}

// Runs after the constructor and before the instance enters any list. It only reports: if
// Error_Report returns, the caller carries on with the creation.
void CheckManagedCreation(const CInstance* instance) {
    if (instance->IsManaged() && Rollback_ManagedCreationForbid > 0)
        Error_Report("Unable to create managed object during draw or destroy event and before "
                     "the rollback start event. %s",
                     Rollback_PhaseText);
}

// Out of the object lists and the collision tree, and the container when asked; or deleted
// when the collector is off.
void Release(CInstance* instance, bool leaveContainer) {
    // EnterNewInstance fills the object container only while the collector is on, so
    // leaveContainer has no part to play here and the memory goes at once. The caller must not
    // touch the instance after this call, which is why the loops below read nextInRoom first.
    if (!GC_IsEnabled()) {
        delete instance;
        return;
    }
    instance->RemoveFromLists();
    if (leaveContainer) ObjectContainer_Remove(instance);
}

// Goes by the instance's own flag and does not search, so the flag has to change together with the
// list, as ActivatePending does.
CRoomInstanceList& ListHolding(CRoom* room, const CInstance* instance) {
    return instance->IsInDeactivatedList() ? room->deactivated : room->active;
}

// Gives the instance's object the collision interest it inherits and enters the instance in
// the collision tree.
void JoinCollisions(CInstance* instance) {
    // The flag is set on the object, not the instance, so it holds for the object's other
    // instances too, and nothing here clears it again.
    if (instance->object && HasCollisionInterest(instance->object))
        instance->object->flags |= OBJECT_COLLISION_INTEREST;
    CollisionTree_AddInstance(instance);
}

} // namespace

// What is entered here, the container, the list and the id map, is what RemoveInstance and FreeOne
// later undo.
void CRoom::EnterNewInstance(CInstance* instance, CRoomInstanceList& list) {
    if (GC_IsEnabled()) ObjectContainer_Add(instance);
    list.Append(instance);
    Instance_IdMapAdd(instance);
}

CInstance* CRoom::CreateInstanceAtDepth(float x, float y, int32_t depth, int32_t objectIndex) {
    // The counter is raised before use: at 100000 the new instance gets 100001. Removal does not
    // lower it, so an id is not handed out again by these methods.
    auto* instance = new CInstance(x, y, ++InstanceIdCounter, objectIndex, true);
    CheckManagedCreation(instance);
    instance->depth = static_cast<float>(depth);
    instance->CreatePhysicsBody(this);
    EnterNewInstance(instance);
    Layer_AddInstance(this, instance);
    JoinCollisions(instance);
    return instance;
}

CInstance* CRoom::CreateInstanceOnLayer(float x, float y, CLayer* layer, int32_t objectIndex) {
    // Tested before the id is taken, so a null layer uses up no id and leaves the room as it was.
    if (!layer) return nullptr;
    auto* instance = new CInstance(x, y, ++InstanceIdCounter, objectIndex, true);
    CheckManagedCreation(instance);
    instance->depth = static_cast<float>(layer->depth);
    instance->CreatePhysicsBody(this);
    EnterNewInstance(instance);
    Layer_AddInstanceToLayer(this, layer, instance);
    JoinCollisions(instance);
    return instance;
}

// Sets no depth, so the instance joins its layer with the depth the constructor gave it.
CInstance* CRoom::CreateInstance(float x, float y, int32_t objectIndex) {
    auto* instance = new CInstance(x, y, ++InstanceIdCounter, objectIndex, true);
    instance->CreatePhysicsBody(this);
    EnterNewInstance(instance);
    Layer_AddInstance(this, instance);
    JoinCollisions(instance);
    return instance;
}

void CRoom::AddCopiedInstance(CInstance* instance) {
    // The copy took the original's layer bits; it gets an element of its own.
    instance->SetOnLayer(false);
    EnterNewInstance(instance);
    Layer_AddInstance(this, instance);
    JoinCollisions(instance);
}

void CRoom::CleanupDeadInstances(bool upToCurrentStep) {
    // Destruction stamps must lie strictly below the threshold. With stepStamp 20 the first form
    // gives 21, so a stamp of 20 goes now; with confirmedFrame 15 the second form takes a stamp of
    // 14 and leaves 15 waiting.
    const int64_t threshold =
        upToCurrentStep ? Rollback_FrameValues.stepStamp + 1 : Rollback_FrameValues.confirmedFrame;
    if (Run_DeferredInstanceCount > 0) {
        for (CInstance* i = active.first; i;) {
            CInstance* next = i->nextInRoom;
            if (i->IsDestroyDeferred() && i->destroyStamp < threshold) {
                if (i->IsDeferredRunsDestroy()) {
                    Command_DestroyInstance(i);
                } else {
                    // Without a destroy event only the clean-up event runs. The instance is then
                    // marked and counted dead here, which lets the sweep below pick it up in the
                    // same call.
                    PerformEventInstance(i, i, EVENT_CLEAN_UP, 0);
                    i->SetDead(true);
                    ++Run_DeadInstanceCount;
                }
                --Run_DeferredInstanceCount;
            }
            i = next;
        }
    }
    // Copied because the sweep counts Run_DeadInstanceCount down, while the reset before it and
    // the rebuild after it must follow one decision. 250 deaths are taken out one by one; 251
    // reset the tree and rebuild it.
    const int32_t deaths = Run_DeadInstanceCount;
    const bool bulk = deaths > kBulkRebuildDeaths;
    if (bulk) CollisionTree_Reset();
    for (CRoomInstanceList* list : {&active, &deactivated}) {
        // The walk ends once the counted deaths are used up, often well before the end of the
        // list. Whoever marks an instance dead must therefore raise the count too, or the sweep
        // can stop short of it.
        for (CInstance* i = list->first; i && Run_DeadInstanceCount > 0;) {
            CInstance* next = i->nextInRoom;
            if (i->IsDead()) {
                // Everything that finds the instance by pointer or id lets go of it before
                // Release, which may delete it.
                Run_DepthChangeList().Remove(i);
                Layer_RemoveInstance(this, i);
                Instance_IdMapRemove(i->id);
                list->Unlink(i);
                Release(i, true);
                --Run_DeadInstanceCount;
            }
            i = next;
        }
    }
    if (bulk) CollisionTree_Rebuild(false);
    Run_DeadInstanceCount = 0;
}

void CRoom::RemoveInstance(CInstance* instance, bool leaveContainer, bool leaveLayer,
                           bool checkMembership) {
    // Leaving the container implies leaving the layer, even with leaveLayer false, so that no
    // layer element keeps an instance that is being given up.
    if (leaveContainer || leaveLayer) Layer_RemoveInstance(this, instance);
    Instance_IdMapRemove(instance->id);
    CRoomInstanceList& list = ListHolding(this, instance);
    // With the check on, an instance the chosen list does not hold is neither unlinked nor
    // released; its id has already left the map by then.
    if (checkMembership && !list.Holds(instance)) return;
    list.Unlink(instance);
    Release(instance, leaveContainer);
}

// Takes the instance out of the room without deleting it or touching the object container, so it
// stays usable and the caller decides what becomes of it.
void CRoom::DetachInstance(CInstance* instance, bool leaveLayer) {
    if (leaveLayer) Layer_RemoveInstance(this, instance);
    Instance_IdMapRemove(instance->id);
    CRoomInstanceList& list = ListHolding(this, instance);
    if (!list.Holds(instance)) return;
    list.Unlink(instance);
    // Kept across RemoveFromLists and put back, so the detached instance still knows its object
    // whatever that call does to the field.
    CObject* object = instance->object;
    instance->RemoveFromLists();
    instance->object = object;
}

void CRoom::ActivatePending() {
    // Next is read before the move, because Append links the instance into the other list.
    // Instances moved here are met again by the second pass, which leaves them alone since they
    // are not marked deactivated.
    for (CInstance* i = deactivated.first; i;) {
        CInstance* next = i->nextInRoom;
        if (!i->IsDeactivated()) {
            deactivated.Unlink(i);
            active.Append(i);
            i->SetInDeactivatedList(false);
            // An object lists its active instances only: they are added on this way and removed on
            // the way back. The layer element is moved as well, since UpdateLayerAnimation stops a
            // layer's walk at the first deactivated instance.
            if (i->object) i->object->AddInstance(i);
            Layer_MoveInstanceElement(this, i);
        }
        i = next;
    }
    for (CInstance* i = active.first; i;) {
        CInstance* next = i->nextInRoom;
        if (i->IsDeactivated()) {
            active.Unlink(i);
            deactivated.Append(i);
            if (i->object) i->object->RemoveInstance(i);
            i->SetInDeactivatedList(true);
            Layer_MoveInstanceElement(this, i);
        }
        i = next;
    }
}

// Only runs the event for the active persistent instances; they stay in the list, and freeing them
// is a separate step.
void CRoom::CleanUpPersistent() {
    for (CInstance* i = active.first; i;) {
        CInstance* next = i->nextInRoom;
        if (i->IsPersistent()) PerformEventInstance(i, i, EVENT_CLEAN_UP, 0);
        i = next;
    }
}

namespace {

// One instance of a list being freed whole.
void FreeOne(CRoom* room, CRoomInstanceList& list, CInstance* instance, bool pendingLists) {
    Layer_RemoveInstance(room, instance);
    Instance_IdMapRemove(instance->id);
    list.Unlink(instance);
    // These lists hold pointers to instances waiting for a change, so an entry left behind would
    // outlive the instance.
    if (pendingLists) {
        Run_DepthChangeList().Remove(instance);
        Run_ObjectChangeList().Remove(instance);
        Run_ActivationList().Remove(instance);
    }
    Release(instance, true);
}

} // namespace

void CRoom::FreeActive() {
    // FreeOne unlinks the head each time, so the loop ends when the list is empty and needs no
    // saved next pointer.
    while (active.first)
        FreeOne(this, active, active.first, true);
}

void CRoom::FreeDeactivated() {
    while (deactivated.first)
        FreeOne(this, deactivated, deactivated.first, false);
}

void CRoom::DestroyManagedInstances() {
    for (CInstance* i = active.first; i;) {
        CInstance* next = i->nextInRoom;
        if (i->IsManaged()) {
            // Persistence is dropped first, so the instance no longer counts as persistent while
            // it is taken apart. Only the active list is walked.
            i->SetPersistent(false);
            FreeOne(this, active, i, true);
        }
        i = next;
    }
}
