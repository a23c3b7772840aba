// CRoom's instance lists and the current room.
#include "runner/run/room.h"

#include "runner/core/instance.h"
#include "runner/core/object_container.h"
#include "runner/motion/physics_world.h"
#include "runner/room/layer.h"

// Keeps a room's two instance lists and the pointer to the current room. Both lists thread through
// the same pair of links in the instance, so an instance can be in one of them at a time.
CRoom* Run_CurrentRoom = nullptr;

void Run_SetCurrentRoom(CRoom* room) {
    Run_CurrentRoom = room;
}

void CRoomInstanceList::Append(CInstance* instance) {
    // Both links are overwritten, so the instance must already be out of its former list.
    instance->prevInRoom = last;
    instance->nextInRoom = nullptr;
    if (last)
        last->nextInRoom = instance;
    else
        first = instance;
    last = instance;
    ++count;
}

bool CRoomInstanceList::Contains(const CInstance* instance) const {
    // Within the list only the first instance has no previous link.
    return instance == first || instance->prevInRoom != nullptr;
}

void CRoomInstanceList::Unlink(CInstance* instance) {
    if (instance->prevInRoom)
        instance->prevInRoom->nextInRoom = instance->nextInRoom;
    else
        first = instance->nextInRoom;
    if (instance->nextInRoom)
        instance->nextInRoom->prevInRoom = instance->prevInRoom;
    else
        last = instance->prevInRoom;
    // Clearing prevInRoom is what makes Contains answer false afterwards.
    instance->nextInRoom = nullptr;
    instance->prevInRoom = nullptr;
    --count;
}

CRoom::~CRoom() {
    Layer_DestroyAll(this);
    delete physicsWorld;
}

void CRoom::UnlinkInstance(CInstance* instance) {
    // The flag has to name the list that really holds the instance, or the wrong ends and count
    // would be adjusted.
    CRoomInstanceList& list = instance->IsInDeactivatedList() ? deactivated : active;
    if (list.Contains(instance)) list.Unlink(instance);
    ObjectContainer_Remove(instance);
}
