// A room's layers: finding and making layers, putting instances on them and taking them off.
#include "runner/layer/layer.h"

#include <strings.h>

#include <algorithm>

#include "runner/core/console.h"
#include "runner/core/double_saturate.h"
#include "runner/core/instance.h"
#include "runner/run/room.h"

namespace {

// Keeps each room's layers sorted by depth, together with lookup maps that must agree with the
// lists. Layers own their elements and the room's set owns its layers, while instances are only
// linked. Placing an instance finds or makes a layer, links an element and writes the layer's id
// and depth back to the instance; removal undoes the link through the same maps. The two id
// counters are shared by all rooms, so ids taken from data have to be noted before new ones are
// handed out.
int32_t g_nextLayerId = 0;
int32_t g_nextElementId = 0;

// Inserts the layer after every layer of a smaller or equal depth.
void InsertInDepthOrder(CRoomLayers& layers, CLayer* layer) {
    // The search relies on the list already being sorted. With depths 100, 200, 200, a new 200
    // goes last and a 150 goes second, so layers of equal depth keep their order of insertion.
    auto at = std::upper_bound(layers.layers.begin(), layers.layers.end(), layer->depth,
                               [](int32_t depth, const CLayer* l) { return depth < l->depth; });
    layers.layers.insert(at, layer);
    // A layer with an id already present replaces the earlier map entry, though both stay in the
    // list.
    layers.byId[layer->id] = layer;
}

// Clears the references to the element but does not free it. It reads the element's layer and ids,
// so it must run before the delete.
void UnlinkElement(CRoomLayers& layers, CLayerElement* element) {
    std::vector<CLayerElement*>& list = element->layer->elements;
    list.erase(std::remove(list.begin(), list.end(), element), list.end());
    layers.elementsById.erase(element->id);
    auto found = layers.instanceElements.find(element->instanceId);
    // The instance id may by now map to a newer element on another layer, and that entry has to
    // survive.
    if (found != layers.instanceElements.end() && found->second == element)
        layers.instanceElements.erase(found);
}

} // namespace

CRoomLayers::CRoomLayers() {
    LayerMap_Init(*this);
    ElementMap_Init(*this);
    InstanceElementMap_Init(*this);
}

// Elements are owned and freed here; the instances they link to are not.
CLayer::~CLayer() {
    for (CLayerElement* element : elements)
        delete element;
}

CRoomLayers::~CRoomLayers() {
    for (CLayer* layer : layers)
        delete layer;
}

// Empties the map without freeing the layers it points to, so their owner must delete them
// separately.
void LayerMap_Init(CRoomLayers& layers) {
    layers.byId.clear();
    layers.byId.reserve(LAYER_MAP_CAPACITY);
}

void ElementMap_Init(CRoomLayers& layers) {
    layers.elementsById.clear();
    layers.elementsById.reserve(LAYER_MAP_CAPACITY);
}

void InstanceElementMap_Init(CRoomLayers& layers) {
    layers.instanceElements.clear();
    layers.instanceElements.reserve(LAYER_MAP_CAPACITY);
}

void Layer_ResetIds() {
    g_nextLayerId = 0;
    g_nextElementId = 0;
}

// Ids read from the data file push the counters above them.
void Layer_NoteIds(int32_t layerId, int32_t elementId) {
    // Reading layer id 7 makes the next new id at least 8; a later 3 leaves it there, and -1 never
    // raises it.
    g_nextLayerId = std::max(g_nextLayerId, layerId + 1);
    g_nextElementId = std::max(g_nextElementId, elementId + 1);
}

int32_t Layer_NewElementId() {
    return g_nextElementId++;
}

CLayer* Layer_Find(CRoom* room, int32_t id) {
    if (!room) return nullptr;
    auto found = room->layers->byId.find(id);
    return found == room->layers->byId.end() ? nullptr : found->second;
}

// The list is in depth order, so among layers of the same name the one with the smallest depth
// wins.
CLayer* Layer_FindByName(CRoom* room, const char* name) {
    if (!room || !name) return nullptr;
    for (CLayer* layer : room->layers->layers)
        if (strcasecmp(layer->name.c_str(), name) == 0) return layer;
    return nullptr;
}

CLayer* Layer_Create(CRoom* room, int32_t depth, const char* name) {
    auto* layer = new CLayer;
    // Id and depth must be set before the insertion, which uses them as map key and sort position.
    layer->id = g_nextLayerId++;
    layer->depth = depth;
    if (name) layer->name = name;
    InsertInDepthOrder(*room->layers, layer);
    return layer;
}

void Layer_Insert(CRoomLayers& layers, CLayer* layer) {
    InsertInDepthOrder(layers, layer);
}

void Layer_AddInstanceToLayer(CRoom* room, CLayer* layer, CInstance* instance) {
    // The flag makes placement happen once; an instance has to be taken off its layer before it
    // can be put on another.
    if (instance->IsOnLayer()) {
        RunnerConsole->Output("Attempting to add instance %d multiple times to a layer\n",
                              instance->id);
        return;
    }
    CRoomLayers& layers = *room->layers;
    // An element counts only if it is on this very layer, as with one copied from a template that
    // awaits its instance. Otherwise a new one is made and takes over the map entry for the
    // instance id.
    auto found = layers.instanceElements.find(instance->id);
    CLayerElement* element = found != layers.instanceElements.end() && found->second->layer == layer
                                 ? found->second
                                 : nullptr;
    if (!element) {
        element = new CLayerElement;
        element->id = Layer_NewElementId();
        element->layer = layer;
        element->instanceId = instance->id;
        layer->elements.push_back(element);
        layers.elementsById[element->id] = element;
        layers.instanceElements[instance->id] = element;
    }
    element->instance = instance;
    instance->SetOnLayer(true);
    instance->layer = layer->id;
    // The layer's depth replaces the instance's own, so the two agree whichever way the layer was
    // chosen.
    instance->depth = static_cast<float>(layer->depth);
}

void Layer_AddInstance(CRoom* room, CInstance* instance) {
    CLayer* layer = Layer_Find(room, instance->layer);
    if (!layer) {
        // The depths must be equal as floats: an instance at 10.5 does not match a layer at 10.
        for (CLayer* l : room->layers->layers)
            if (static_cast<float>(l->depth) == instance->depth) {
                layer = l;
                break;
            }
    }
    if (!layer) {
        // Layer depths are integers, so the instance's depth is converted, saturating at the int32
        // limits. The instance then receives the converted depth.
        layer = Layer_Create(room, Double_SaturateInt32(instance->depth), nullptr);
        layer->dynamic = true;
    }
    Layer_AddInstanceToLayer(room, layer, instance);
}

void Layer_RemoveInstance(CRoom* room, CInstance* instance) {
    if (!instance->IsOnLayer()) return;
    auto found = room->layers->instanceElements.find(instance->id);
    // The element is removed only if it links this very instance, not another one with the same
    // id. The instance's own flag and layer id are reset either way.
    if (found != room->layers->instanceElements.end() && found->second->instance == instance)
        Layer_RemoveElementById(room, found->second->id);
    instance->SetOnLayer(false);
    instance->layer = -1;
}

void Layer_RemoveElementById(CRoom* room, int32_t elementId) {
    auto found = room->layers->elementsById.find(elementId);
    if (found == room->layers->elementsById.end()) return;
    CLayerElement* element = found->second;
    UnlinkElement(*room->layers, element);
    delete element;
}

void Layer_DestroyAll(CRoom* room) {
    CRoomLayers& layers = *room->layers;
    for (CLayer* layer : layers.layers)
        delete layer;
    // The list now holds freed pointers, and the room's destructor would delete them again if they
    // stayed. The maps are emptied for the same reason.
    layers.layers.clear();
    LayerMap_Init(layers);
    ElementMap_Init(layers);
    InstanceElementMap_Init(layers);
}

// Elements stay in the lists and maps with their ids, so an instance added later under the same id
// can be linked to its old element.
void Layer_FreeRoomElements(CRoom* room) {
    for (CLayer* layer : room->layers->layers)
        for (CLayerElement* element : layer->elements)
            element->instance = nullptr;
}

int32_t Layer_GetInstanceLayerId(CRoom* room, int32_t instanceId) {
    auto found = room->layers->instanceElements.find(instanceId);
    return found == room->layers->instanceElements.end() ? -1 : found->second->layer->id;
}

// Only the link changes; the element keeps its id, its layer and its place in the list.
void Layer_MoveInstanceElement(CRoom* room, CInstance* instance) {
    auto found = room->layers->instanceElements.find(instance->id);
    if (found != room->layers->instanceElements.end()) found->second->instance = instance;
}

void Room_CopyLayers(CRoom* target, const CRoom* source) {
    for (const CLayer* from : source->layers->layers) {
        auto* layer = new CLayer;
        // Ids are carried over rather than drawn from the counters, so lookups by id find the
        // matching layer in the copy.
        layer->id = from->id;
        layer->name = from->name;
        layer->depth = from->depth;
        layer->xOffset = from->xOffset;
        layer->yOffset = from->yOffset;
        layer->hSpeed = from->hSpeed;
        layer->vSpeed = from->vSpeed;
        layer->visible = from->visible;
        layer->dynamic = from->dynamic;
        // Going through the source in order keeps layers of equal depth in the same sequence in
        // the target.
        InsertInDepthOrder(*target->layers, layer);
        for (const CLayerElement* e : from->elements) {
            auto* element = new CLayerElement(*e);
            // The member-wise copy still points to the source's layer, so both links are replaced:
            // the layer by the new one, the instance by null until one is placed.
            element->layer = layer;
            element->instance = nullptr;
            layer->elements.push_back(element);
            target->layers->elementsById[element->id] = element;
            if (element->kind == LAYER_ELEMENT_INSTANCE)
                target->layers->instanceElements[element->instanceId] = element;
        }
    }
}
