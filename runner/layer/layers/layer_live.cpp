// Live room layers: copying a template's layers into the room being entered, the elements'
// run-time parts at room start and end, and the room the layer built-ins work on.

#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_id_map.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/layer/elements/tilemap.h"
#include "runner/layer/fx/fx_objects.h"
#include "runner/layer/layers/layer.h"
#include "runner/layer/layers/layer_script_instance.h"
#include "runner/layer/layers/layer_values.h"
#include "runner/particles/particles.h"
#include "runner/run/loader/loader_state.h"
#include "runner/run/rooms/game_flow.h"
#include "runner/run/rooms/room.h"
#include "runner/run/rooms/room_table.h"
#include "runner/sequence/sequence_element.h"

// Builds a live room's layers from a source room and ties their elements to running objects.
// Room_CopyLayers makes copies that are not yet set up; CRoom::SetupLayerElements then binds
// instances, sequences and particle systems, and Layer_FreeRoomElements undoes that binding. The
// setUp flag of an element records which side of this it is on, so both directions can be repeated
// without effect. The variable here selects the room for Layer_GetTargetRoom, with -1 meaning the
// current one.
int32_t g_LayerTargetRoom = -1;

namespace {

// Returns an unlinked copy with the source's id and name, or null for an unknown kind or a
// background without its data. The caller links the copy into a layer.
CLayerElement* CopyElement(const CLayerElement* from) {
    CLayerElement* to = nullptr;
    switch (from->kind) {
    case LAYER_ELEMENT_BACKGROUND: {
        auto* f = static_cast<const CLayerBackgroundElement*>(from);
        if (!f->background) return nullptr;
        auto* e = LayerPool_TakeBackground();
        // The copy owns its background record, so changes in the live room leave the source as it
        // was.
        e->background = new LayerBackground(*f->background);
        to = e;
        break;
    }
    case LAYER_ELEMENT_INSTANCE: {
        auto* e = LayerPool_TakeInstance();
        // The instance pointer is left out on purpose of the binding step:
        // Layer_SetupElementRuntime finds the instance by this id.
        e->instanceId = static_cast<const CLayerInstanceElement*>(from)->instanceId;
        to = e;
        break;
    }
    case LAYER_ELEMENT_SPRITE: {
        auto* f = static_cast<const CLayerSpriteElement*>(from);
        auto* e = LayerPool_TakeSprite();
        e->sprite = f->sprite;
        e->index = f->index;
        // Playback restarts at the element's starting image, not at the position the source had
        // reached.
        e->headPosition = f->index;
        e->speed = f->speed;
        e->speedType = f->speedType;
        e->xscale = f->xscale;
        e->yscale = f->yscale;
        e->angle = f->angle;
        e->blend = f->blend;
        e->alpha = f->alpha;
        e->x = f->x;
        e->y = f->y;
        to = e;
        break;
    }
    case LAYER_ELEMENT_TILEMAP: {
        auto* f = static_cast<const CLayerTilemapElement*>(from);
        auto* e = LayerPool_TakeTilemap();
        e->tileset = f->tileset;
        e->x = f->x;
        e->y = f->y;
        e->width = f->width;
        e->height = f->height;
        e->frame = f->frame;
        // The product is taken in 64 bits, as two large int32_t sizes could overflow.
        const int64_t count = int64_t{f->width} * f->height;
        if (f->cells && count > 0) {
            // One 32-bit word for each cell: a 20 x 15 map takes 300 cells, or 1200 bytes. The
            // copy needs its own buffer because a loaded template's cells point into the data
            // image.
            e->cells = static_cast<uint32_t*>(MM_ALLOC(size_t(count) * 4, true));
            Tilemap_CopyCells(f, e->cells, count);
        }
        to = e;
        break;
    }
    case LAYER_ELEMENT_PARTICLE: {
        auto* f = static_cast<const CLayerParticleElement*>(from);
        auto* e = LayerPool_TakeParticle();
        *e = *f;
        // The assignment above also copied the source's list links, layer and setUp flag. They
        // must be cleared before linking, or the copy would point into the source's list and be
        // skipped by the setup.
        e->next = e->prev = nullptr;
        e->layer = nullptr;
        e->setUp = false;
        to = e;
        break;
    }
    case LAYER_ELEMENT_TILE: {
        auto* e = LayerPool_TakeTile();
        *e = *static_cast<const CLayerTileElement*>(from);
        e->next = e->prev = nullptr;
        e->layer = nullptr;
        e->setUp = false;
        to = e;
        break;
    }
    case LAYER_ELEMENT_SEQUENCE: {
        auto* e = LayerPool_TakeSequence();
        *e = *static_cast<const CLayerSequenceElement*>(from);
        e->next = e->prev = nullptr;
        e->layer = nullptr;
        e->setUp = false;
        e->changed = 0;
        to = e;
        break;
    }
    case LAYER_ELEMENT_TEXT: {
        auto* f = static_cast<const CLayerTextElement*>(from);
        auto* e = LayerPool_TakeText();
        *e = *f;
        e->next = e->prev = nullptr;
        e->layer = nullptr;
        e->setUp = false;
        // Text inside the data image is shared, since it outlives the room's elements; other text
        // is duplicated so that each element has its own string.
        if (f->text && !Wad_Contains(f->text)) e->text = String_Duplicate(f->text);
        to = e;
        break;
    }
    default:
        return nullptr;
    }
    to->id = from->id;
    to->name = from->name;
    return to;
}

CLayer* CopyLayer(CRoom* room, const CLayer* from) {
    CLayer* layer = LayerPool_Take();
    layer->id = from->id;
    layer->depth = from->depth;
    layer->x = from->x;
    layer->y = from->y;
    layer->hspeed = from->hspeed;
    layer->vspeed = from->vspeed;
    layer->visible = from->visible;
    layer->SetBeginScript(&from->scriptBegin);
    layer->SetEndScript(&from->scriptEnd);
    layer->effectEnabled = from->effectEnabled;
    layer->effectEnabledNext = from->effectEnabledNext;
    Layer_SetEffect(layer, &from->effect);
    // Only an effect that is an FX object puts the layer on the room's list of effect layers, so
    // the test follows Layer_SetEffect.
    if (FX_IsFXObject(&layer->effect)) room->AddEffectLayer(layer->id);
    layer->shader = from->shader;
    layer->effectParams = LayerEffectParams_Copy(from->effectParams);
    // The instance that index scripts run on is made ready now, while the room is being built.
    if (layer->HasBeginScript() || layer->HasEndScript()) LayerScriptInstance_Ensure();
    layer->name =
        !from->name || Wad_Contains(from->name) ? from->name : String_Duplicate(from->name);
    // Elements keep the source's order and ids; those that CopyElement rejects are left out.
    for (const CLayerElement* e = from->elements.first; e; e = e->next)
        if (CLayerElement* copy = CopyElement(e)) room->AddElementToLayer(layer, copy, false);
    return layer;
}

} // namespace

void Room_CopyLayers(CRoom* room, CRoom* source) {
    if (!room || !source) return;
    // The old layers go first, while the maps that describe them still exist; the maps are then
    // set up afresh for the copies.
    Layer_DestroyAll(room);
    LayerMap_Init(room);
    ElementMap_Init(room);
    InstanceElementMap_Init(room);
    room->ClearEffectLayers();
    for (const CLayer* from = source->layers->list.first; from; from = from->next) {
        CLayer* layer = CopyLayer(room, from);
        // Inserting before null appends, so the layers keep the order of the source list.
        room->layers->list.InsertBefore(layer, nullptr);
        room->layers->layerMap.InsertInt(layer->id, layer);
    }
}

// Works in four passes: bind the elements, give a layer to instances without one, drop instance
// elements that found no instance, and move deactivated instances to the tail. The second pass
// must follow the first, which marks the instances that already have an element.
void CRoom::SetupLayerElements() {
    for (CLayer* layer = layers->list.first; layer; layer = layer->next)
        for (CLayerElement* e = layer->elements.first; e; e = e->next)
            Layer_SetupElementRuntime(this, layer, e);
    for (CInstance* i = active.first; i; i = i->nextInRoom)
        if (!i->IsOnLayer()) Layer_AddInstance(this, i);
    for (CInstance* i = deactivated.first; i; i = i->nextInRoom)
        if (!i->IsOnLayer()) Layer_AddInstance(this, i);
    CLayer* layer = layers->list.first;
    while (layer) {
        CLayer* next = layer->next;
        const int32_t layerId = layer->id;
        CLayerElement* e = layer->elements.first;
        while (e) {
            CLayerElement* after = e->next;
            if (e->kind == LAYER_ELEMENT_INSTANCE &&
                !static_cast<CLayerInstanceElement*>(e)->instance) {
                // Removing the last element may destroy the layer too. The id and the next layer
                // were saved beforehand, and the lookup by id tells whether the layer may still be
                // touched.
                const bool last = layer->elements.count == 1;
                Layer_RemoveElementById(this, e->id, true, false);
                if (last && !Layer_Find(this, layerId)) break;
            }
            e = after;
        }
        layer = next;
    }
    // Walking from the tail means a moved element lands behind the walk and is not met again. With
    // active A, B and deactivated D1, D2, the list A D1 B D2 becomes A B D2 D1.
    for (CLayer* l = layers->list.first; l; l = l->next) {
        CLayerElement* e = l->elements.last;
        while (e) {
            CLayerElement* before = e->prev;
            if (e->kind == LAYER_ELEMENT_INSTANCE) {
                CInstance* i = static_cast<CLayerInstanceElement*>(e)->instance;
                if (i && i->IsDeactivated()) {
                    l->elements.Remove(e);
                    l->elements.InsertBefore(e, nullptr);
                }
            }
            e = before;
        }
    }
}

// An early return leaves setUp false, so an element whose instance or asset is not there yet can
// be tried again later.
void Layer_SetupElementRuntime(CRoom* room, CLayer* layer, CLayerElement* element) {
    if (!room || !layer || !element || element->setUp) return;
    if (element->kind < LAYER_ELEMENT_BACKGROUND || element->kind > LAYER_ELEMENT_TEXT) return;
    if (element->kind == LAYER_ELEMENT_INSTANCE) {
        auto* e = static_cast<CLayerInstanceElement*>(element);
        CInstance* instance = e->instanceId >= 0 ? Instance_FindById(e->instanceId) : nullptr;
        if (!instance) return;
        // The instance is already bound to a different element, for example one made when it
        // joined by depth. That element is removed and this one takes over its map entry, so the
        // instance is not drawn twice.
        if (instance->IsOnLayer()) {
            CLayer* other = Layer_Find(room, instance->layer);
            for (CLayerElement* o = other ? other->elements.first : nullptr; o; o = o->next) {
                if (o == e || o->kind != LAYER_ELEMENT_INSTANCE ||
                    static_cast<CLayerInstanceElement*>(o)->instance != instance)
                    continue;
                other->elements.Remove(o);
                room->layers->elementMap.DeleteInt(o->id);
                if (room->layers->cachedElement == o) room->layers->cachedElement = nullptr;
                room->layers->instanceElementMap.InsertInt(e->instanceId, e);
                LayerPool_ReleaseElement(o);
                // The loop must end here, because the released element's next link can no longer
                // be read.
                break;
            }
        }
        e->instance = instance;
        instance->SetOnLayer(true);
        instance->layer = layer->id;
    }
    if (element->kind == LAYER_ELEMENT_SEQUENCE &&
        !SequenceElement_Setup(room, static_cast<CLayerSequenceElement*>(element)))
        return;
    if (element->kind == LAYER_ELEMENT_PARTICLE) {
        // A room-editor element gets a new system made from its asset; a script's system
        // binds its element itself.
        auto* e = static_cast<CLayerParticleElement*>(element);
        if (e->systemAsset == -1 || e->systemId != -1 ||
            !ParticleSystemAsset_Exists(e->systemAsset))
            return;
        ParticleSystem_Create(e->systemAsset, -1, false, e);
    }
    element->setUp = true;
}

void Layer_ReleaseElementRuntime(CRoom* room, CLayerElement* element) {
    if (!element || !element->setUp) return;
    if (element->kind == LAYER_ELEMENT_SEQUENCE)
        SequenceElement_Release(room, static_cast<CLayerSequenceElement*>(element));
    if (element->kind == LAYER_ELEMENT_INSTANCE) {
        auto* e = static_cast<CLayerInstanceElement*>(element);
        // Without a bound pointer the instance is looked up by id, so its on-layer flag is cleared
        // in that case as well.
        CInstance* instance = e->instance ? e->instance : Instance_FindById(e->instanceId);
        // The instance keeps its layer id: a room left for later saves it with its instances,
        // and they rejoin that layer when the room is entered or restored.
        if (instance) instance->SetOnLayer(false);
        e->instance = nullptr;
    }
    element->setUp = false;
}

void Layer_FreeRoomElements(CRoom* room) {
    if (room)
        for (CLayer* layer = room->layers->list.first; layer; layer = layer->next)
            for (CLayerElement* e = layer->elements.first; e; e = e->next)
                Layer_ReleaseElementRuntime(room, e);
    // The shared script instance is dropped even when no room is given.
    LayerScriptInstance_Drop();
}

void Layer_RoomStartHook() {}

// A target is looked up first among the live rooms, where it counts only if persistent, then in
// the room data. With target 3, a live persistent room 3 is returned; if it is not persistent, the
// data of room 3 is used instead. When neither exists the current room is the fallback, which may
// be null.
CRoom* Layer_GetTargetRoom() {
    if (g_LayerTargetRoom == -1) return Run_CurrentRoom;
    if (g_LayerTargetRoom >= 0 && g_LayerTargetRoom < Run_LiveRoomCount()) {
        CRoom* live = Run_LiveRoom(g_LayerTargetRoom);
        if (live && live->persistent) return live;
    }
    if (CRoom* data = Room_Data(g_LayerTargetRoom)) return data;
    return Run_CurrentRoom;
}
