// Removing elements from layers and destroying layers: what each frees, and the dynamic layers
// that go when they become empty.
#include "runner/core/errors/error.h"
#include "runner/core/instances/instance.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/layer/layers/layer.h"
#include "runner/run/loader/loader_state.h"
#include "runner/run/objects/instance_commands.h"
#include "runner/run/rooms/room.h"

namespace {

// Frees what the element owns by kind; false for a kind outside 1 to 9.
bool FreeElementParts(CRoomLayers& layers, CLayerElement* element, CInstance* bound,
                      bool destroyInstance) {
    switch (element->kind) {
    case LAYER_ELEMENT_BACKGROUND: {
        auto* e = static_cast<CLayerBackgroundElement*>(element);
        delete e->background;
        e->background = nullptr;
        return true;
    }
    case LAYER_ELEMENT_INSTANCE: {
        auto* e = static_cast<CLayerInstanceElement*>(element);
        // The entry goes only if it still points at this element; one that now names another
        // element for the same instance id is kept.
        CLayerInstanceElement** mapped = layers.instanceElementMap.FindInt(e->instanceId);
        if (mapped && *mapped == e) layers.instanceElementMap.DeleteInt(e->instanceId);
        // An instance that is not destroyed lives on, marked as being on no layer.
        if (bound) {
            bound->SetOnLayer(false);
            bound->layer = -1;
        }
        // Goes by id rather than by `bound`, so it is also tried when the element has no instance
        // pointer.
        if (destroyInstance) Instance_DestroyByTarget(nullptr, nullptr, e->instanceId, true, false);
        return true;
    }
    case LAYER_ELEMENT_TILEMAP: {
        auto* e = static_cast<CLayerTilemapElement*>(element);
        // Cells inside the loaded data file were not allocated by the memory manager and must not
        // be freed through it.
        if (!Wad_Contains(e->cells)) MM_FREE(e->cells);
        e->cells = nullptr;
        return true;
    }
    case LAYER_ELEMENT_TEXT: {
        auto* e = static_cast<CLayerTextElement*>(element);
        if (!Wad_Contains(e->text)) MM_FREE(const_cast<char*>(e->text));
        e->text = nullptr;
        return true;
    }
    // These kinds have nothing to free here; true lets the removal go on.
    case LAYER_ELEMENT_SPRITE:
    case LAYER_ELEMENT_PARTICLE:
    case LAYER_ELEMENT_TILE:
    case LAYER_ELEMENT_SEQUENCE:
        return true;
    default:
        return false;
    }
}

void RemoveElementIn(CRoom* room, CRoomLayers& layers, CLayer* layer, CLayerElement* element,
                     bool destroyInstance) {
    // From here on the order matters: lookups are cleared first, then runtime state and owned
    // parts go, and only then is the record unlinked and pooled.
    if (!layer || !element) return;
    CLayerElement** mapped = layers.elementMap.FindInt(element->id);
    if (mapped && *mapped == element) layers.elementMap.DeleteInt(element->id);
    // The record may soon be handed out as a different element, so the cache must not keep
    // pointing at it.
    if (layers.cachedElement == element) layers.cachedElement = nullptr;
    // Read before the runtime release, so the result does not depend on what that call leaves in
    // the element.
    CInstance* bound = element->kind == LAYER_ELEMENT_INSTANCE
                           ? static_cast<CLayerInstanceElement*>(element)->instance
                           : nullptr;
    Layer_ReleaseElementRuntime(room, element);
    // For an unknown kind the id is already out of the map, but the element stays in the layer's
    // list. Loops that empty a layer must allow for this.
    if (!FreeElementParts(layers, element, bound, destroyInstance)) {
        Error_Report("Trying to remove layer element of unknown type: %d\n", element->kind);
        return;
    }
    // Must precede the pool release, which resets the record and reuses its `next` link.
    layer->elements.Remove(element);
    LayerPool_ReleaseElement(element);
}

// `room` may be null when only a set of layers is being torn down. Instances are detached, not
// destroyed, unlike in CRoom::DestroyLayer.
void DestroyAllIn(CRoom* room, CRoomLayers& layers) {
    while (CLayer* layer = layers.list.first) {
        while (CLayerElement* e = layer->elements.first) {
            // Tells whether the removal worked: with 3 elements a known kind leaves 2, while an
            // unknown kind leaves 3 and is unlinked by hand, or the loop would never end.
            const int32_t before = layer->elements.count;
            RemoveElementIn(room, layers, layer, e, false);
            // An element of no known kind stays listed; it goes with its layer's list.
            if (layer->elements.count == before) layer->elements.Remove(e);
        }
        // Unlinked first, because LayerPool_Release clears `next` and `prev`.
        layers.list.Remove(layer);
        LayerPool_Release(layer);
    }
    // The loop does not touch layerMap, so its entries for the pooled layers are dropped here.
    layers.layerMap.Clear();
    layers.elementMap.Clear();
    layers.instanceElementMap.Clear();
    layers.cachedElement = nullptr;
}

} // namespace

void CRoom::RemoveElement(CLayer* layer, CLayerElement* element, bool destroyInstance) {
    RemoveElementIn(this, *layers, layer, element, destroyInstance);
}

void Layer_RemoveElementById(CRoom* room, int32_t elementId, bool destroyEmptyDynamic,
                             bool destroyInstance) {
    CLayerElement* element = Layer_FindElement(room, elementId);
    if (!element) return;
    // Fetched before the removal, which resets the element's record.
    CLayer* layer = element->layer;
    room->RemoveElement(layer, element, destroyInstance);
    // A dynamic layer with one element drops from 1 to 0 and is destroyed; with two it stays. An
    // element of unknown kind stays counted and so keeps its layer.
    if (destroyEmptyDynamic && layer && layer->dynamic && layer->elements.count == 0)
        room->DestroyLayer(layer->id);
}

void CRoom::DestroyLayer(int32_t layerId) {
    CLayer* layer = Layer_Find(this, layerId);
    // Removing elements also destroys instances, and a nested call for this same layer must return
    // here rather than empty and release it twice. LayerPool_Release clears the flag for the next
    // use.
    if (!layer || layer->destroying) return;
    layer->destroying = true;
    while (CLayerElement* e = layer->elements.first) {
        const int32_t before = layer->elements.count;
        RemoveElement(layer, e, true);
        if (layer->elements.count == before) layer->elements.Remove(e);
    }
    layers->list.Remove(layer);
    // Uses the parameter, and runs before the release sets the layer's own id to -1.
    layers->layerMap.DeleteInt(layerId);
    LayerPool_Release(layer);
}

void Layer_DestroyAll(CRoom* room) {
    if (room) DestroyAllIn(room, *room->layers);
}

void Layer_DestroyAll(CRoomLayers& layers) {
    DestroyAllIn(nullptr, layers);
}
