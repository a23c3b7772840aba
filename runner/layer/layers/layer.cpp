// A room's layers: the two intrusive lists, the ids, making, finding and re-ordering layers,
// and linking elements into them.
#include "runner/layer/layers/layer.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "runner/core/instances/instance.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/values/counted_string.h"
#include "runner/run/rooms/room.h"

namespace {

// Keeps each room's layers in a list sorted by ascending depth, with maps for finding layers and
// elements by id. A new layer takes its id from the counters here and is then placed by depth; a
// new element gets its id first and is then linked into a layer and entered in the maps, which use
// that id as key. Changing a depth relinks the layer or, for dynamic layers, can merge it into
// another one at the same depth. The counters are shared by all rooms, while lists, maps and the
// element cache belong to one CRoomLayers.
int32_t g_lastLayerId = 0;
int32_t g_maxLoadedLayerId = 0;
int32_t g_nextElementId = 0;

// Asks the instance itself whether it is deactivated, whereas IsListedActive asks about membership
// of the deactivated list. An element without an instance counts as active in both.
bool IsActiveInstanceElement(const CLayerElement* e) {
    if (e->kind != LAYER_ELEMENT_INSTANCE) return false;
    const CInstance* i = static_cast<const CLayerInstanceElement*>(e)->instance;
    return !i || !i->IsDeactivated();
}

// Instance elements whose instance is missing or not in the deactivated list.
bool IsListedActive(const CLayerElement* e) {
    if (e->kind != LAYER_ELEMENT_INSTANCE) return false;
    const CInstance* i = static_cast<const CLayerInstanceElement*>(e)->instance;
    return !i || !i->IsInDeactivatedList();
}

// Elements of other kinds fail both this test and IsListedActive, which makes them the third group
// in MergeInto.
bool IsListedDeactivated(const CLayerElement* e) {
    return e->kind == LAYER_ELEMENT_INSTANCE && !IsListedActive(e);
}

// Moves every element of `from` into the dynamic layer `target`, keeping the three groups of
// the element order, then drops `from`.
void MergeInto(CRoomLayers& layers, CLayer* from, CLayer* target) {
    // This insertion point stays fixed during the move, so incoming active instances keep their
    // own order ahead of the element that was first in the target.
    CLayerElement* activeAt = target->elements.first;
    CLayerElement* lastActive = nullptr;
    for (CLayerElement* e = target->elements.first; e && IsListedActive(e); e = e->next)
        lastActive = e;
    // Stays null when the target has no deactivated instance; InsertBefore then appends.
    CLayerElement* deactivatedAt = nullptr;
    for (CLayerElement* e = target->elements.first; e; e = e->next)
        if (IsListedDeactivated(e)) {
            deactivatedAt = e;
            break;
        }
    CLayerElement* othersAfter = lastActive;
    CLayerElement* e = from->elements.first;
    while (e) {
        // Inserting rewrites the element's links, so the next one in the old list must be read
        // first.
        CLayerElement* next = e->next;
        e->layer = target;
        if (e->kind == LAYER_ELEMENT_INSTANCE) {
            auto* ie = static_cast<CLayerInstanceElement*>(e);
            // Instances store the layer's id rather than a pointer, and the old id is about to
            // leave the map.
            if (ie->instance) ie->instance->layer = target->id;
        }
        if (IsListedActive(e)) {
            target->elements.InsertBefore(e, activeAt);
            if (!othersAfter) othersAfter = e;
        } else if (IsListedDeactivated(e)) {
            target->elements.InsertBefore(e, deactivatedAt);
        } else {
            target->elements.InsertAfter(e, othersAfter);
            // Moving the point along keeps the incoming elements of this group in their order.
            othersAfter = e;
        }
        e = next;
    }
    // The elements now belong to the target, so the old layer must let go of them before it
    // returns to the pool. The element maps need no change because the element records stay the
    // same.
    from->elements = CLayerElementList{};
    layers.list.Remove(from);
    // Has to come before the release, which resets the id.
    layers.layerMap.DeleteInt(from->id);
    LayerPool_Release(from);
}

} // namespace

// The element must be in this list: one without neighbours is taken for the only entry, which
// would empty the list.
void CLayerElementList::Remove(CLayerElement* element) {
    if (element->prev)
        element->prev->next = element->next;
    else
        first = element->next;
    if (element->next)
        element->next->prev = element->prev;
    else
        last = element->prev;
    --count;
}

// Overwrites both links without reading them, so an element still linked elsewhere must have its
// old list dealt with by the caller, as MergeInto does.
void CLayerElementList::InsertBefore(CLayerElement* element, CLayerElement* before) {
    element->next = before;
    element->prev = before ? before->prev : last;
    if (element->prev)
        element->prev->next = element;
    else
        first = element;
    if (before)
        before->prev = element;
    else
        last = element;
    ++count;
}

// In a list A, B, inserting after A means before B, and inserting after B means before null, which
// appends.
void CLayerElementList::InsertAfter(CLayerElement* element, CLayerElement* after) {
    InsertBefore(element, after ? after->next : first);
}

void CLayerList::Remove(CLayer* layer) {
    if (layer->prev)
        layer->prev->next = layer->next;
    else
        first = layer->next;
    if (layer->next)
        layer->next->prev = layer->prev;
    else
        last = layer->prev;
    layer->next = layer->prev = nullptr;
    --count;
}

void CLayerList::InsertBefore(CLayer* layer, CLayer* before) {
    layer->next = before;
    layer->prev = before ? before->prev : last;
    if (layer->prev)
        layer->prev->next = layer;
    else
        first = layer;
    if (before)
        before->prev = layer;
    else
        last = layer;
    ++count;
}

void CLayerList::InsertAfter(CLayer* layer, CLayer* after) {
    InsertBefore(layer, after ? after->next : first);
}

CRoomLayers::CRoomLayers()
    : layerMap(LAYER_MAP_CAPACITY), elementMap(LAYER_MAP_CAPACITY),
      instanceElementMap(LAYER_MAP_CAPACITY) {}

// The body runs before the members are destroyed, so the list and maps are still usable here.
CRoomLayers::~CRoomLayers() {
    Layer_DestroyAll(*this);
}

void LayerMap_Init(CRoom* room) {
    if (room) room->layers->layerMap.Clear();
}

void ElementMap_Init(CRoom* room) {
    if (!room) return;
    room->layers->elementMap.Clear();
    // Layer_FindElement looks at the cache before the map, so a stale entry would still be found
    // after the clear.
    room->layers->cachedElement = nullptr;
}

void InstanceElementMap_Init(CRoom* room) {
    if (room) room->layers->instanceElementMap.Clear();
}

int32_t Layer_NewElementId() {
    return g_nextElementId++;
}

// Stores the value as given, even if it is lower than the current one.
void Layer_SetMaxLoadedId(int32_t id) {
    g_maxLoadedLayerId = id;
}

int32_t Layer_GetMaxLoadedId() {
    return g_maxLoadedLayerId;
}

int32_t Layer_NewLayerId() {
    // With 5 as the last id and 40 as the highest loaded one, the next ids are 41 and 42.
    g_lastLayerId = std::max(g_lastLayerId, g_maxLoadedLayerId) + 1;
    return g_lastLayerId;
}

void Layer_ResetIds() {
    g_lastLayerId = 0;
    g_maxLoadedLayerId = 0;
    g_nextElementId = 0;
}

// The layer's id and depth must be set beforehand. A layer goes behind those of equal depth: 100
// added to 0, 100, 200 lands just before 200.
void Layer_InsertByDepth(CRoomLayers& layers, CLayer* layer) {
    CLayer* at = layers.list.first;
    while (at && at->depth <= layer->depth)
        at = at->next;
    layers.list.InsertBefore(layer, at);
    layers.layerMap.InsertInt(layer->id, layer);
}

void Layer_InsertByDepth(CRoom* room, CLayer* layer) {
    if (room) Layer_InsertByDepth(*room->layers, layer);
}

CLayer* Layer_Create(CRoom* room, int32_t depth, const char* name) {
    CLayer* layer = LayerPool_Take();
    layer->id = Layer_NewLayerId();
    layer->depth = depth;
    layer->dynamic = false;
    layer->name = String_Duplicate(name);
    Layer_InsertByDepth(room, layer);
    return layer;
}

CLayer* Layer_CreateDynamic(CRoom* room, int32_t depth) {
    CLayer* layer = Layer_Create(room, depth, nullptr);
    // Can be set after the insertion, which looks only at depth and id.
    layer->dynamic = true;
    return layer;
}

CLayer* Layer_Find(CRoom* room, int32_t id) {
    if (!room) return nullptr;
    CLayer** found = room->layers->layerMap.FindInt(id);
    return found ? *found : nullptr;
}

// Ignores case and skips unnamed layers; when names repeat, the nearest layer wins.
CLayer* Layer_FindByName(CRoom* room, const char* name) {
    if (!room || !name) return nullptr;
    for (CLayer* layer = room->layers->list.first; layer; layer = layer->next)
        if (layer->name && strcasecmp(layer->name, name) == 0) return layer;
    return nullptr;
}

// The list is sorted, so the search ends at the first deeper layer. Without dynamicOnly, a dynamic
// layer can be returned too.
CLayer* Layer_FindAtDepth(CRoom* room, int32_t depth, bool dynamicOnly) {
    if (!room) return nullptr;
    for (CLayer* layer = room->layers->list.first; layer && layer->depth <= depth;
         layer = layer->next)
        if (layer->depth == depth && (!dynamicOnly || layer->dynamic)) return layer;
    return nullptr;
}

// Walks from the layer's present place towards the new depth. A layer moving nearer ends up in
// front of others at that depth, one moving deeper ends up behind them: in 0, 50, 100, moving 100
// to 50 puts it before the old 50, and moving 0 to 50 puts it after.
void Layer_SetDepth(CRoom* room, CLayer* layer, int32_t depth, bool mergeDynamic) {
    if (!room || !layer || layer->depth == depth) return;
    CRoomLayers& layers = *room->layers;
    const bool merging = layer->dynamic && mergeDynamic;
    const bool nearer = depth < layer->depth;
    layer->depth = depth;
    if (nearer) {
        CLayer* at = layer->prev;
        while (at && at->depth >= depth) {
            if (merging && at->dynamic && at->depth == depth) {
                // The layer goes back to the pool here, so the caller must not use its pointer
                // after a merge.
                MergeInto(layers, layer, at);
                return;
            }
            at = at->prev;
        }
        // No layer was passed, so the order already fits the new depth.
        if (layer->prev == at) return;
        layers.list.Remove(layer);
        layers.list.InsertAfter(layer, at);
    } else {
        CLayer* at = layer->next;
        while (at && at->depth <= depth) {
            if (merging && at->dynamic && at->depth == depth) {
                MergeInto(layers, layer, at);
                return;
            }
            at = at->next;
        }
        if (layer->next == at) return;
        layers.list.Remove(layer);
        layers.list.InsertBefore(layer, at);
    }
}

// The element's id, and an instance element's instanceId, must be set before the call, as they
// become map keys. Without atEnd, instances go to the front and other kinds follow the leading
// active instances: adding S2 to I1, I2, S1 gives I1, I2, S2, S1.
void Layer_AddElementToLayer(CRoomLayers& layers, CLayer* layer, CLayerElement* element,
                             bool atEnd) {
    CLayerElementList& list = layer->elements;
    if (atEnd) {
        list.InsertBefore(element, nullptr);
    } else if (element->kind == LAYER_ELEMENT_INSTANCE) {
        list.InsertBefore(element, list.first);
    } else {
        CLayerElement* lastActive = nullptr;
        for (CLayerElement* e = list.first; e && IsActiveInstanceElement(e); e = e->next)
            lastActive = e;
        list.InsertAfter(element, lastActive);
    }
    element->layer = layer;
    layers.elementMap.InsertInt(element->id, element);
    if (element->kind == LAYER_ELEMENT_INSTANCE) {
        auto* ie = static_cast<CLayerInstanceElement*>(element);
        layers.instanceElementMap.InsertInt(ie->instanceId, ie);
    }
}

void CRoom::AddElementToLayer(CLayer* layer, CLayerElement* element, bool atEnd) {
    if (layer && element) Layer_AddElementToLayer(*layers, layer, element, atEnd);
}

int32_t Layer_AddElement(CRoom* room, CLayer* layer, CLayerElement* element, bool setUp) {
    if (!room || !layer || !element) return -1;
    element->id = Layer_NewElementId();
    room->AddElementToLayer(layer, element, false);
    if (setUp) Layer_SetupElementRuntime(room, layer, element);
    return element->id;
}

int32_t Layer_AddElementAtDepth(CRoom* room, int32_t depth, CLayerElement* element, bool setUp,
                                bool dynamicOnly) {
    if (!room || !element) return -1;
    CLayer* layer = Layer_FindAtDepth(room, depth, dynamicOnly);
    if (!layer) {
        // Only a dynamic layer is made on demand; otherwise the call fails with the element left
        // unlinked.
        if (!dynamicOnly) return -1;
        layer = Layer_CreateDynamic(room, depth);
    }
    return Layer_AddElement(room, layer, element, setUp);
}

CLayerElement* Layer_FindElement(CRoom* room, int32_t id, CLayer** layerOut) {
    if (!room) return nullptr;
    CRoomLayers& layers = *room->layers;
    CLayerElement* found = nullptr;
    // The cache is a bare pointer whose id is read here, so it must be cleared before its element
    // is freed. A failed search changes neither the cache nor layerOut.
    if (layers.cachedElement && layers.cachedElement->id == id) {
        found = layers.cachedElement;
    } else if (CLayerElement** hit = layers.elementMap.FindInt(id)) {
        found = *hit;
        layers.cachedElement = found;
    }
    if (found && layerOut) *layerOut = found->layer;
    return found;
}

// The element is not linked yet; Layer_AddElement or Layer_AddElementAtDepth gives it an id and a
// layer.
CLayerParticleElement* Layer_NewParticleElement() {
    return LayerPool_TakeParticle();
}

CLayerSequenceElement* Layer_NewSequenceElement() {
    return LayerPool_TakeSequence();
}
