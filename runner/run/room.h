// CRoom: a live room with its active and deactivated instance lists and its physics world;
// the current room.
#pragma once

#include <cstdint>

class CInstance;
class CPhysicsWorld;
struct CRoomLayers;

// A room's intrusive list of instances through their nextInRoom and prevInRoom links.
struct CRoomInstanceList {
    CInstance* first = nullptr;
    CInstance* last = nullptr;
    int32_t count = 0;

    void Append(CInstance* instance);
    void Unlink(CInstance* instance);
    // Whether the instance is linked into a room list (this one, when it is the one its flags
    // name).
    bool Contains(const CInstance* instance) const;
};

class CRoom {
  public:
    CRoomInstanceList active;
    CRoomInstanceList deactivated;
    int32_t width = 640;
    int32_t height = 480;
    CPhysicsWorld* physicsWorld = nullptr; // owned; null when the room has none
    CRoomLayers* layers = nullptr;         // owned; null until the room has a layer
    bool persistent = false;

    CRoom() = default;
    ~CRoom();
    CRoom(const CRoom&) = delete;
    CRoom& operator=(const CRoom&) = delete;

    // Unlinks the instance from whichever list holds it and releases it from the object
    // container, without freeing it.
    void UnlinkInstance(CInstance* instance);
    // Moves the re-activated instances of the activation list from the deactivated list to the
    // end of the active list.
    void ActivatePending();
    // Frees the instances marked dead.
    void CleanupDeadInstances();
    // Advances the animations of the room's layers by one step.
    void UpdateLayerAnimation();
};

// The live room being run, or null.
extern CRoom* Run_CurrentRoom;
void Run_SetCurrentRoom(CRoom* room);
