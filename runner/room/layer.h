// A room's layers as far as instances use them: layers by id, and instances put on and taken
// off a layer.
#pragma once

#include <cstdint>
#include <vector>

class CInstance;
class CRoom;

class CLayer {
  public:
    int32_t id = 0;
    int32_t depth = 0;
    bool dynamic = false;              // made by the runner for a depth
    std::vector<int32_t> instanceIds;  // the instance elements, by instance id
};

// The layers of one room, owned by it.
struct CRoomLayers {
    std::vector<CLayer*> layers;
    int32_t nextId = 0;
};

// The room's layer of that id, or null.
CLayer* Layer_Find(CRoom* room, int32_t id);
// A new layer at the depth, with the room's next layer id.
CLayer* Layer_Create(CRoom* room, int32_t depth, bool dynamic);
// Adds an element for the instance to the layer and gives the instance the layer's id and
// depth and the on-layer flag; a second add of the same instance is refused.
void Layer_AddInstanceToLayer(CRoom* room, CLayer* layer, CInstance* instance);
// Takes the instance's element off its layer and clears its on-layer flag and layer id.
void Layer_RemoveInstance(CRoom* room, CInstance* instance);
// Removes every layer of the room.
void Layer_DestroyAll(CRoom* room);
