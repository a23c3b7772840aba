// Room layers and their elements: the records, a room's depth-sorted layer list with its three
// maps, the process-wide ids, and the operations that make, find, re-order and fill layers.
#pragma once

#include <cstdint>

#include "runner/core/util/open_hash_map.h"
#include "runner/core/values/rvalue.h"

class CInstance;
class CRoom;
class IBuffer;
class Layer_GCProxy;
struct CLayer;

enum LayerElementKind : int32_t {
    LAYER_ELEMENT_BACKGROUND = 1,
    LAYER_ELEMENT_INSTANCE = 2,
    LAYER_ELEMENT_OLD_TILES = 3, // reserved: never made
    LAYER_ELEMENT_SPRITE = 4,
    LAYER_ELEMENT_TILEMAP = 5,
    LAYER_ELEMENT_PARTICLE = 6,
    LAYER_ELEMENT_TILE = 7,
    LAYER_ELEMENT_SEQUENCE = 8,
    LAYER_ELEMENT_TEXT = 9,
};

// The common header of every element.
struct CLayerElement {
    int32_t kind;
    int32_t id = -1;
    bool setUp = false;
    const char* name = nullptr; // never owned: in the data file or the layer's name
    CLayer* layer = nullptr;
    CLayerElement* next = nullptr;
    CLayerElement* prev = nullptr;

    explicit CLayerElement(int32_t k) : kind(k) {}
};

struct LayerBackground {
    bool visible = false;
    bool foreground = false;
    int32_t sprite = 0;
    bool htiled = false;
    bool vtiled = false;
    float xscale = 1.0f;
    float yscale = 1.0f;
    bool stretch = false;
    int32_t blend = 0;
    float alpha = 0.0f;
    float index = 0.0f;
    float speed = 0.0f;
    int32_t speedType = 0;
};

struct CLayerBackgroundElement : CLayerElement {
    LayerBackground* background = nullptr; // owned
    CLayerBackgroundElement() : CLayerElement(LAYER_ELEMENT_BACKGROUND) {}
};

struct CLayerInstanceElement : CLayerElement {
    int32_t instanceId = -1;
    CInstance* instance = nullptr;
    CLayerInstanceElement() : CLayerElement(LAYER_ELEMENT_INSTANCE) {}
};

struct CLayerSpriteElement : CLayerElement {
    int32_t sprite = -1;
    float headPosition = 0.0f;
    float headDirection = 1.0f;
    float index = 0.0f;
    float speed = 1.0f;
    int32_t speedType = 0;
    float xscale = 1.0f;
    float yscale = 1.0f;
    float angle = 0.0f;
    int32_t blend = -1;
    float alpha = 1.0f;
    float x = 0.0f;
    float y = 0.0f;
    CLayerSpriteElement() : CLayerElement(LAYER_ELEMENT_SPRITE) {}
};

constexpr uint32_t TILEMAP_MASK_DEFAULT = 0x7FFFFFFF;

struct CLayerTilemapElement : CLayerElement {
    int32_t tileset = -1;
    float x = 0.0f;
    float y = 0.0f;
    int32_t width = 0;
    int32_t height = 0;
    float frame = 0.0f;
    // width x height cells, row-major; while they lie in the data file they are still encoded.
    uint32_t* cells = nullptr;
    uint32_t mask = TILEMAP_MASK_DEFAULT;
    CLayerTilemapElement() : CLayerElement(LAYER_ELEMENT_TILEMAP) {}
};

struct CLayerParticleElement : CLayerElement {
    int32_t systemId = -1;
    int32_t systemAsset = -1;
    float xscale = 1.0f;
    float yscale = 1.0f;
    float angle = 0.0f;
    int32_t blend = 0xFFFFFF;
    float alpha = 1.0f;
    float x = 0.0f;
    float y = 0.0f;
    CLayerParticleElement() : CLayerElement(LAYER_ELEMENT_PARTICLE) {}
};

struct CLayerTileElement : CLayerElement {
    bool visible = false;
    int32_t sprite = -1;
    float x = 0.0f;
    float y = 0.0f;
    int32_t width = 0;
    int32_t height = 0;
    float xscale = 1.0f;
    float yscale = 1.0f;
    float reserved = 0.0f;
    int32_t blend = -1;
    float alpha = 1.0f;
    int32_t left = 0;
    int32_t top = 0;
    CLayerTileElement() : CLayerElement(LAYER_ELEMENT_TILE) {}
};

struct CLayerSequenceElement : CLayerElement {
    int32_t sequence = -1;
    int32_t sequenceInstanceId = -1;
    float speedScale = 1.0f;
    uint32_t unread = 0;
    float xscale = 1.0f;
    float yscale = 1.0f;
    float angle = 0.0f;
    int32_t blend = -1;
    float alpha = 1.0f;
    float x = 0.0f;
    float y = 0.0f;
    float headPosition = 0.0f;
    uint64_t changed = 0;
    CLayerSequenceElement() : CLayerElement(LAYER_ELEMENT_SEQUENCE) {}
};

struct CLayerTextElement : CLayerElement {
    float x = 0.0f;
    float y = 0.0f;
    int32_t font = -1;
    float xscale = 1.0f;
    float yscale = 1.0f;
    float angle = 0.0f;
    int32_t blend = 0xFFFFFF;
    float alpha = 1.0f;
    float xorigin = 0.0f;
    float yorigin = 0.0f;
    const char* text = nullptr; // in the data file, or owned
    int32_t alignment = 0;
    float charSpacing = 0.0f;
    float lineSpacing = 0.0f;
    float frameWidth = -1.0f;
    float frameHeight = -1.0f;
    bool wrap = false;
    CLayerTextElement() : CLayerElement(LAYER_ELEMENT_TEXT) {}
};

// Value kinds of an effect parameter.
enum LayerEffectValueKind : int32_t {
    LAYER_EFFECT_FLOAT = 1,
    LAYER_EFFECT_INT = 2,
    LAYER_EFFECT_BYTE = 3,
    LAYER_EFFECT_TEXT = 4,
};

struct LayerEffectParam {
    char* name = nullptr; // owned
    int32_t valueKind = LAYER_EFFECT_FLOAT;
    int32_t valueCount = 0;
    void* values = nullptr; // owned; for texts an array of owned texts
};

// The effect settings a layer carries from the data file.
struct LayerEffectParams {
    char* effectType = nullptr; // owned
    int32_t count = 0;
    LayerEffectParam* params = nullptr; // owned
    bool singleLayer = true;
};

// Frees the block and everything it owns.
void LayerEffectParams_Free(LayerEffectParams* params);
// A deep copy.
LayerEffectParams* LayerEffectParams_Copy(const LayerEffectParams* params);

// A layer's elements: doubly linked through the elements' next and prev.
struct CLayerElementList {
    CLayerElement* first = nullptr;
    CLayerElement* last = nullptr;
    int32_t count = 0;

    // Unlinks the element; its own links are left as they were.
    void Remove(CLayerElement* element);
    void InsertBefore(CLayerElement* element, CLayerElement* before); // null: append
    void InsertAfter(CLayerElement* element, CLayerElement* after);   // null: prepend
};

struct CLayer {
    int32_t id = -1;
    int32_t depth = 0;
    float x = 0.0f;
    float y = 0.0f;
    float hspeed = 0.0f;
    float vspeed = 0.0f;
    bool visible = true;
    bool destroying = false;
    bool dynamic = false;
    const char* name = nullptr; // in the data file, or owned
    RValue scriptBegin;
    RValue scriptEnd;
    bool effectEnabled = true;
    bool effectEnabledNext = true;
    RValue effect;
    LayerEffectParams* effectParams = nullptr;
    int32_t shader = -1;
    int32_t effectSystem = -1; // the layer's effect particle system, -1 or stale when none
    CLayerElementList elements;
    CLayer* next = nullptr; // deeper
    CLayer* prev = nullptr; // nearer
    Layer_GCProxy* proxy = nullptr;

    CLayer();

    // Writes the layer's record of a saved game.
    void WriteState(IBuffer* buffer) const;
    // Frees the name, the effect settings and the proxy; the record itself only with `destroy`.
    void Free(bool destroy);

    // The script and effect values.
    void SetBeginScript(const RValue* value);
    void SetEndScript(const RValue* value);
    bool HasBeginScript() const;
    bool HasEndScript() const;
};

// A room's layers, nearest first, sorted by ascending depth.
struct CLayerList {
    CLayer* first = nullptr;
    CLayer* last = nullptr;
    int32_t count = 0;

    void Remove(CLayer* layer);
    void InsertBefore(CLayer* layer, CLayer* before); // null: append
    void InsertAfter(CLayer* layer, CLayer* after);   // null: prepend
};

// A room's layer list and its maps: layer id, element id (with a one-entry cache) and
// instance id to instance element.
struct CRoomLayers {
    CLayerList list;
    COpenHashMap<IntKey, CLayer*> layerMap;
    COpenHashMap<IntKey, CLayerElement*> elementMap;
    CLayerElement* cachedElement = nullptr;
    COpenHashMap<IntKey, CLayerInstanceElement*> instanceElementMap;

    CRoomLayers();
    ~CRoomLayers();
    CRoomLayers(const CRoomLayers&) = delete;
    CRoomLayers& operator=(const CRoomLayers&) = delete;
};

// Capacity the three maps start with.
constexpr int32_t LAYER_MAP_CAPACITY = 8;

void LayerMap_Init(CRoom* room);
void ElementMap_Init(CRoom* room);
void InstanceElementMap_Init(CRoom* room);

// Pools: made once, before any layer or element is taken; also resets the global tile mask
// and forgets the layer script instance.
void LayerPools_Init();
// Shut-down: every pooled record is freed.
void LayerPools_Free();
CLayer* LayerPool_Take();
// CLayer::Free without delete, reset to the defaults and back into the pool.
void LayerPool_Release(CLayer* layer);
CLayerBackgroundElement* LayerPool_TakeBackground();
CLayerInstanceElement* LayerPool_TakeInstance();
CLayerSpriteElement* LayerPool_TakeSprite();
CLayerTilemapElement* LayerPool_TakeTilemap();
CLayerParticleElement* LayerPool_TakeParticle();
CLayerTileElement* LayerPool_TakeTile();
CLayerSequenceElement* LayerPool_TakeSequence();
CLayerTextElement* LayerPool_TakeText();
// Resets the element to its kind's defaults and gives it back to its pool; false for a kind
// without a pool.
bool LayerPool_ReleaseElement(CLayerElement* element);

// Ids.
int32_t Layer_NewElementId();
// The highest layer id read from the data file.
void Layer_SetMaxLoadedId(int32_t id);
int32_t Layer_GetMaxLoadedId();
// The id the next layer made at run time takes (the counter advances).
int32_t Layer_NewLayerId();
// Back to the start of a process: no ids handed out or loaded (tests).
void Layer_ResetIds();

// Makes and finds layers. A null room makes every operation do nothing and return its
// not-found result (Layer_Create returns an unlinked layer).
CLayer* Layer_Create(CRoom* room, int32_t depth, const char* name);
CLayer* Layer_CreateDynamic(CRoom* room, int32_t depth);
CLayer* Layer_Find(CRoom* room, int32_t id);
CLayer* Layer_FindByName(CRoom* room, const char* name);
CLayer* Layer_FindAtDepth(CRoom* room, int32_t depth, bool dynamicOnly);
// Inserts a layer before the first deeper one and enters it in the layer map.
void Layer_InsertByDepth(CRoom* room, CLayer* layer);
void Layer_InsertByDepth(CRoomLayers& layers, CLayer* layer);
void Layer_SetDepth(CRoom* room, CLayer* layer, int32_t depth, bool mergeDynamic);

// Elements (CRoom::AddElementToLayer links an element into a room's layer).
void Layer_AddElementToLayer(CRoomLayers& layers, CLayer* layer, CLayerElement* element,
                             bool atEnd);
int32_t Layer_AddElement(CRoom* room, CLayer* layer, CLayerElement* element, bool setUp);
int32_t Layer_AddElementAtDepth(CRoom* room, int32_t depth, CLayerElement* element, bool setUp,
                                bool dynamicOnly);
CLayerElement* Layer_FindElement(CRoom* room, int32_t id, CLayer** layerOut = nullptr);
CLayerParticleElement* Layer_NewParticleElement();
CLayerSequenceElement* Layer_NewSequenceElement();

// Removal and destruction (also CRoom::RemoveElement and CRoom::DestroyLayer).
void Layer_RemoveElementById(CRoom* room, int32_t elementId, bool destroyEmptyDynamic,
                             bool destroyInstance);
void Layer_DestroyAll(CRoom* room);
// The same for a set of layers that belongs to no room (a saved game's record).
void Layer_DestroyAll(CRoomLayers& layers);

// Instances on layers.
void Layer_AddInstance(CRoom* room, CInstance* instance);
void Layer_AddInstanceToLayer(CRoom* room, CLayer* layer, CInstance* instance);
void Layer_RemoveInstance(CRoom* room, CInstance* instance);
void Layer_RemoveInstanceFromLayer(CRoom* room, CLayer* layer, CInstance* instance);
void Layer_ApplyDepthChange(CRoom* room, CInstance* instance);
void Layer_MoveInstanceElement(CRoom* room, CInstance* instance);
int32_t Layer_GetInstanceLayerId(CRoom* room, int32_t instanceId);

// Live rooms.
void Room_CopyLayers(CRoom* room, CRoom* source);
void Layer_SetupElementRuntime(CRoom* room, CLayer* layer, CLayerElement* element);
void Layer_ReleaseElementRuntime(CRoom* room, CLayerElement* element);
void Layer_FreeRoomElements(CRoom* room);
void Layer_RoomStartHook();
// The room the layer built-ins work on.
CRoom* Layer_GetTargetRoom();
extern int32_t g_LayerTargetRoom;

// The data file: a room template's layers from the ROOM layer list at a file offset of the
// image; malformed data ends the load.
void Room_LoadLayers(CRoom* room, const uint8_t* image, uint32_t imageSize, uint32_t listOffset);
// Decodes run-length encoded cells into exactly `count` cells.
void TilemapData_DecodeRLE(const uint8_t* source, uint32_t* cells, int32_t count);
// The bytes the runs of `count` cells take, or -1 when they need more than `available`.
int64_t TilemapData_MeasureRLE(const uint8_t* source, uint64_t available, int32_t count);

// Saved games: reads one layer record into a set of layers; false, with nothing added, when the
// record ends early.
bool Layer_LoadSaved(CRoomLayers* layers, IBuffer* buffer);
