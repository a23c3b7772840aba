// The current room and the rooms' intrusive instance lists.
#include "runner/core/instances/instance.h"
#include "runner/core/objects/object_container.h"
#include "runner/run/rooms/room.h"

// Holds the current room pointer and links instances into and out of room lists. The links live in
// the instance itself, so it can be in only one room list at a time, and its deactivated state
// tells which. Append and Prepend overwrite both links, so the instance must be unlinked first.
CRoom* Run_CurrentRoom = nullptr;

void Run_SetCurrentRoom(CRoom* room) {
    Run_CurrentRoom = room;
}

void CRoomInstanceList::Append(CInstance* instance) {
    instance->prevInRoom = last;
    instance->nextInRoom = nullptr;
    if (last)
        last->nextInRoom = instance;
    else
        first = instance;
    last = instance;
    ++count;
}

void CRoomInstanceList::Prepend(CInstance* instance) {
    instance->prevInRoom = nullptr;
    instance->nextInRoom = first;
    if (first)
        first->prevInRoom = instance;
    else
        last = instance;
    first = instance;
    ++count;
}

// Takes constant time, but a previous link in another list also gives true, so the caller must
// pick the right list first; Holds checks by walking.
bool CRoomInstanceList::Contains(const CInstance* instance) const {
    // Within the list only the first instance has no previous link.
    return instance == first || instance->prevInRoom != nullptr;
}

bool CRoomInstanceList::Holds(const CInstance* instance) const {
    for (const CInstance* i = first; i; i = i->nextInRoom)
        if (i == instance) return true;
    return false;
}

// The instance must be in this list: an unlinked one has no neighbours, so first and last would
// both become null.
void CRoomInstanceList::Unlink(CInstance* instance) {
    if (instance->prevInRoom)
        instance->prevInRoom->nextInRoom = instance->nextInRoom;
    else
        first = instance->nextInRoom;
    if (instance->nextInRoom)
        instance->nextInRoom->prevInRoom = instance->prevInRoom;
    else
        last = instance->prevInRoom;
    // Contains relies on these nulls to report an unlinked instance as absent.
    instance->nextInRoom = nullptr;
    instance->prevInRoom = nullptr;
    --count;
}

void CRoom::UnlinkInstance(CInstance* instance) {
    CRoomInstanceList& list = instance->IsInDeactivatedList() ? deactivated : active;
    if (list.Contains(instance)) list.Unlink(instance);
    // Runs even when no list held the instance.
    ObjectContainer_Remove(instance);
}
