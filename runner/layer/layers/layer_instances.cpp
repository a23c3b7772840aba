// Instances on layers: joining a layer by id or by depth, leaving it with the integrity check,
// and the element's place while the instance is deactivated.
#include "runner/core/instances/instance.h"
#include "runner/core/system/console.h"
#include "runner/core/values/double_saturate.h"
#include "runner/layer/layers/layer.h"
#include "runner/run/rooms/room.h"

namespace {

// Binds instances to layer elements, finding the element through the room's map from instance id
// to element. An element may exist before its instance does, in which case joining fills it in
// instead of making a second one. The instance's layer id and on-layer flag change together with
// the element, and the list keeps deactivated instances at its tail.
CLayerInstanceElement* ElementOf(CRoom* room, int32_t instanceId) {
    CLayerInstanceElement** found = room->layers->instanceElementMap.FindInt(instanceId);
    return found ? *found : nullptr;
}

} // namespace

void Layer_AddInstance(CRoom* room, CInstance* instance) {
    if (!room || !instance || instance->IsOnLayer()) return;
    // The layer id stored in the instance wins. If it is -1 or names no layer of this room, the
    // depth decides, and a dynamic layer is made when none is found there.
    CLayer* layer = instance->layer != -1 ? Layer_Find(room, instance->layer) : nullptr;
    if (!layer) {
        const int32_t depth = Double_SaturateInt32(instance->depth);
        layer = Layer_FindAtDepth(room, depth, true);
        if (!layer) layer = Layer_CreateDynamic(room, depth);
    }
    Layer_AddInstanceToLayer(room, layer, instance);
}

void Layer_AddInstanceToLayer(CRoom* room, CLayer* layer, CInstance* instance) {
    if (!room || !layer || !instance || instance->IsOnLayer()) return;
    CLayerInstanceElement* element = ElementOf(room, instance->id);
    const bool reused = element != nullptr;
    // An element that already holds an instance means the maps and the on-layer flag disagree, so
    // nothing is changed.
    if (element && element->instance) {
        RunnerConsole->Output("Attempting to add instance %d multiple times to a layer\n",
                              instance->id);
        return;
    }
    if (!element) {
        element = LayerPool_TakeInstance();
        element->id = Layer_NewElementId();
        element->instanceId = instance->id;
    }
    element->instance = instance;
    instance->SetOnLayer(true);
    instance->layer = layer->id;
    // The layer's depth overrides the instance's own, so the two agree after joining.
    instance->depth = static_cast<float>(layer->depth);
    element->setUp = true;
    if (!reused) {
        room->AddElementToLayer(layer, element, instance->IsInDeactivatedList());
    } else if (instance->IsDeactivated() && element->layer) {
        // A reused element already has a place in its list; inserting before null moves it to the
        // tail, where the draw walk expects deactivated instances.
        element->layer->elements.Remove(element);
        element->layer->elements.InsertBefore(element, nullptr);
    }
}

void Layer_RemoveInstance(CRoom* room, CInstance* instance) {
    if (!instance || !instance->IsOnLayer()) return;
    if (CLayer* layer = Layer_Find(room, instance->layer)) {
        Layer_RemoveInstanceFromLayer(room, layer, instance);
        return;
    }
    // The layer is gone, so there is no list to leave and just the instance's own state is reset.
    instance->SetOnLayer(false);
    instance->layer = -1;
}

void Layer_RemoveInstanceFromLayer(CRoom* room, CLayer* layer, CInstance* instance) {
    if (!room || !layer || !instance || !instance->IsOnLayer()) return;
    CLayerInstanceElement* element = ElementOf(room, instance->id);
    if (!element || !element->layer) return;
    if (element->layer != layer) {
        RunnerConsole->Output("Layer system integrity compromised, instance %d not on layer %d\n",
                              instance->id, layer->id);
        return;
    }
    CRoomLayers& layers = *room->layers;
    // Both maps and the cached pointer must forget the element before it returns to the pool, or a
    // later lookup could return a recycled element.
    layers.elementMap.DeleteInt(element->id);
    layers.instanceElementMap.DeleteInt(instance->id);
    layer->elements.Remove(element);
    if (layers.cachedElement == element) layers.cachedElement = nullptr;
    LayerPool_ReleaseElement(element);
    instance->SetOnLayer(false);
    instance->layer = -1;
    // A dynamic layer goes with its last element: when the count drops from 1 to 0 it is
    // destroyed, and the caller's layer pointer must not be used again.
    if (layer->dynamic && layer->elements.count == 0) room->DestroyLayer(layer->id);
}

// Called for an instance already on a layer: a deactivated one goes to the tail, an active one to
// the head.
void Layer_MoveInstanceElement(CRoom* room, CInstance* instance) {
    if (!room || !instance || !instance->IsOnLayer()) return;
    CLayer* layer = Layer_Find(room, instance->layer);
    CLayerInstanceElement* element = layer ? ElementOf(room, instance->id) : nullptr;
    if (!element || element->layer != layer) return;
    layer->elements.Remove(element);
    layer->elements.InsertBefore(element,
                                 instance->IsDeactivated() ? nullptr : layer->elements.first);
}

int32_t Layer_GetInstanceLayerId(CRoom* room, int32_t instanceId) {
    if (!room) return -1;
    CLayerInstanceElement* element = ElementOf(room, instanceId);
    return element && element->layer ? element->layer->id : -1;
}
