// Layers of a room: finding and making them, and the instance elements on them.
#include "runner/room/layer.h"

#include <algorithm>

#include "runner/core/console.h"
#include "runner/core/instance.h"
#include "runner/run/room.h"

// Manages a room's layers and which instances lie on them. The link is kept on both sides, as an
// id in the layer's list and as a flag and layer id on the instance, so adding and removing must
// change both together. The layer container is made by the first Layer_Create, and lookups treat a
// room without one as having no layers.
CLayer* Layer_Find(CRoom* room, int32_t id) {
    if (!room || !room->layers) return nullptr;
    for (CLayer* layer : room->layers->layers)
        if (layer->id == id) return layer;
    return nullptr;
}

CLayer* Layer_Create(CRoom* room, int32_t depth, bool dynamic) {
    if (!room->layers) room->layers = new CRoomLayers();
    auto* layer = new CLayer();
    layer->id = room->layers->nextId++;
    layer->depth = depth;
    layer->dynamic = dynamic;
    room->layers->layers.push_back(layer);
    return layer;
}

void Layer_AddInstanceToLayer(CRoom*, CLayer* layer, CInstance* instance) {
    std::vector<int32_t>& ids = layer->instanceIds;
    if (std::find(ids.begin(), ids.end(), instance->id) != ids.end()) {
        RunnerConsole->Output("Attempting to add instance %d multiple times to a layer\n",
                              instance->id);
        return;
    }
    ids.push_back(instance->id);
    instance->SetOnLayer(true);
    instance->layer = layer->id;
    instance->depth = static_cast<float>(layer->depth);
}

void Layer_RemoveInstance(CRoom* room, CInstance* instance) {
    if (!instance->IsOnLayer()) return;
    // If the layer is no longer in the room, the instance's own side is still cleared.
    if (CLayer* layer = Layer_Find(room, instance->layer)) std::erase(layer->instanceIds, instance->id);
    instance->SetOnLayer(false);
    instance->layer = -1;
}

void Layer_DestroyAll(CRoom* room) {
    if (!room->layers) return;
    for (CLayer* layer : room->layers->layers)
        delete layer;
    delete room->layers;
    // The null lets a later Layer_Create start a new container, with ids from 0 again.
    room->layers = nullptr;
}
