// What instances and variable targets ask of the room layer above core: the object table, the
// current room's instances, the collision tree, the run loop's pending lists and the physics
// world. The room layer fills g_InstanceRoom at start-up (Instance_InstallRoom); until then an
// instance lives in no room and every entry does nothing.
#pragma once

#include <cstdint>

class CInstance;
class CObject;
struct PointerList;

struct InstanceRoomHooks {
    // The object table: names, existence and ancestry by index.
    const char* (*objectName)(int32_t index);
    bool (*objectExists)(int32_t index);
    bool (*objectDescendsFrom)(int32_t index, int32_t ancestor);
    // The name of the instance's object, null when it has none.
    const char* (*instanceObjectName)(const CInstance* instance);
    // Whether the instance's object is managed by the rollback layer.
    bool (*instanceObjectManaged)(const CInstance* instance);
    // Takes the object's defaults (CInstance::SetObjectIndex).
    void (*takeObject)(CInstance* instance, int32_t index, bool addToObject);
    // Enters or leaves an object's instance lists.
    void (*enterObject)(CObject* object, CInstance* instance);
    void (*leaveObject)(CObject* object, CInstance* instance);
    // The first live instance in the object's list (descendants' included), null when none.
    CInstance* (*firstLiveInObject)(int32_t index);
    // Visits the instances of an object and its descendants in the run's order, pending changes
    // included, until visit returns false.
    void (*eachOfObject)(int32_t index, bool (*visit)(CInstance* instance, void* context),
                         void* context);

    // The current room: whether there is one, and the head of its active list.
    bool (*hasRoom)();
    CInstance* (*firstInRoom)();

    // The collision tree: the instance's box went stale, the box moved from previous, the
    // instance leaves the tree.
    void (*boundsChanged)(CInstance* instance);
    void (*boundsMoved)(CInstance* instance, const float previous[4]);
    void (*leaveTree)(CInstance* instance);
    // Whether boxes are computed as the first versions did (rounded, one pixel in).
    bool (*collisionCompatibility)();

    // The run loop: the stamp a new instance records, its pending lists, and the marker that
    // instances moved between the active and deactivated lists.
    int64_t (*eventStamp)();
    PointerList& (*activationList)();
    PointerList& (*objectChangeList)();
    void (*leavePendingLists)(CInstance* instance);
    void (*instanceListsChanged)();

    // The physics world: destroys the instance's physics objects and deletes its body record.
    void (*releasePhysics)(CInstance* instance);
};

extern InstanceRoomHooks g_InstanceRoom;
