// The room layer's side of core's instance hooks.
#include "runner/run/objects/instance_room.h"

#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_room.h"
#include "runner/motion/physics/physics_world.h"
#include "runner/run/collision/collision_tree.h"
#include "runner/run/frame/deferred_changes.h"
#include "runner/run/loader/game_options.h"
#include "runner/run/objects/instance_iterator.h"
#include "runner/run/objects/object.h"
#include "runner/run/rooms/room.h"

namespace {

// Adapters through which core's instances reach the room layer. Instance_InstallRoom puts them in
// g_InstanceRoom, next to functions of the object table, collision tree and run loop that fit a
// hook as they are. The adapters keep no state of their own, so an answer reflects the object
// table, current room and options at the time of the call. Queries that meet a missing object or
// room answer null or false.
const char* InstanceObjectName(const CInstance* instance) {
    return instance->object ? instance->object->name : nullptr;
}

bool InstanceObjectManaged(const CInstance* instance) {
    return instance->object && instance->object->HasFlag(OBJECT_MANAGED);
}

void TakeObject(CInstance* instance, int32_t index, bool addToObject) {
    instance->SetObjectIndex(index, addToObject);
}

void EnterObject(CObject* object, CInstance* instance) {
    object->AddInstance(instance);
}

void LeaveObject(CObject* object, CInstance* instance) {
    object->RemoveInstance(instance);
}

// Searches allInstances, so a live instance of a descendant counts too. Nodes join at the tail, so
// the one that joined earliest wins.
CInstance* FirstLiveInObject(int32_t index) {
    CObject* object = Object_Get(index);
    for (auto* node = object ? object->allInstances.head : nullptr; node; node = node->next)
        if (node->instance->IsLive()) return node->instance;
    return nullptr;
}

// The visitor ends the walk early by returning false.
void EachOfObject(int32_t index, bool (*visit)(CInstance*, void*), void* context) {
    InstanceIterator it;
    for (it.Init(index, nullptr, nullptr); it.Current(); it.Next())
        if (!visit(static_cast<CInstance*>(it.Current()), context)) return;
}

bool HasRoom() {
    return Run_CurrentRoom != nullptr;
}

CInstance* FirstInRoom() {
    return Run_CurrentRoom ? Run_CurrentRoom->active.first : nullptr;
}

bool CollisionCompatibility() {
    return g_GameOptions.collisionCompatibility;
}

int64_t EventStamp() {
    return Run_EventStamp;
}

void ReleasePhysics(CInstance* instance) {
    // The physics objects go first, while the pointer they are reached through is still valid.
    // Nulling the field afterwards leaves no dangling pointer in the instance.
    Physics_DestroyInstanceObjects(instance->physicsObject);
    delete instance->physicsObject;
    instance->physicsObject = nullptr;
}

} // namespace

void Instance_InstallRoom() {
    // The entries are matched by position. EnterObject and LeaveObject share a signature, so
    // swapping them would still compile.
    g_InstanceRoom = {
        Object_GetName,
        Object_Exists,
        Object_IsDescendantOf,
        InstanceObjectName,
        InstanceObjectManaged,
        TakeObject,
        EnterObject,
        LeaveObject,
        FirstLiveInObject,
        EachOfObject,
        HasRoom,
        FirstInRoom,
        CollisionTree_MarkDirty,
        CollisionTree_UpdateInstance,
        CollisionTree_RemoveInstance,
        CollisionCompatibility,
        EventStamp,
        Run_ActivationList,
        Run_ObjectChangeList,
        Run_RemoveFromPendingLists,
        Run_MarkInstanceListsChanged,
        ReleasePhysics,
    };
}
