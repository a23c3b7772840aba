// Room layers and their elements as the room and instance code sees them: a room's layers in
// depth order, the maps by layer id, element id and instance id, and instance placement.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class CInstance;
class CRoom;
class IBuffer;
struct CLayer;

enum LayerElementKind : int32_t {
    LAYER_ELEMENT_INSTANCE = 2,
};

// One element of a layer; instance elements name their instance by id and link it while the
// room runs.
struct CLayerElement {
    int32_t kind = LAYER_ELEMENT_INSTANCE;
    int32_t id = -1;
    CLayer* layer = nullptr;
    int32_t instanceId = -1;
    CInstance* instance = nullptr; // run-time link, null in templates
};

struct CLayer {
    int32_t id = -1;
    std::string name;
    int32_t depth = 0;
    float xOffset = 0.0f;
    float yOffset = 0.0f;
    float hSpeed = 0.0f;
    float vSpeed = 0.0f;
    bool visible = true;
    // Made by the runner for depth-based placement.
    bool dynamic = false;
    std::vector<CLayerElement*> elements; // owned, in list order

    CLayer() = default;
    ~CLayer();
    // Appends the layer's record of a saved game: its own fields and the element groups that
    // travel with it.
    void WriteState(IBuffer* buffer) const;
    CLayer(const CLayer&) = delete;
    CLayer& operator=(const CLayer&) = delete;
};

// A room's layers: the list in depth order (owned) and the three maps.
struct CRoomLayers {
    std::vector<CLayer*> layers;
    std::unordered_map<int32_t, CLayer*> byId;
    std::unordered_map<int32_t, CLayerElement*> elementsById;
    std::unordered_map<int32_t, CLayerElement*> instanceElements;

    CRoomLayers();
    ~CRoomLayers();
    CRoomLayers(const CRoomLayers&) = delete;
    CRoomLayers& operator=(const CRoomLayers&) = delete;
};

// Capacity the three maps start with.
constexpr size_t LAYER_MAP_CAPACITY = 8;

void LayerMap_Init(CRoomLayers& layers);
void ElementMap_Init(CRoomLayers& layers);
void InstanceElementMap_Init(CRoomLayers& layers);

// The room's layer of that id, or null.
CLayer* Layer_Find(CRoom* room, int32_t id);
// The first layer whose name equals the text ignoring letter case, or null.
CLayer* Layer_FindByName(CRoom* room, const char* name);
// Inserts the layer after every layer of a smaller or equal depth and enters it in the id map.
void Layer_Insert(CRoomLayers& layers, CLayer* layer);
// Reads one layer record of a saved game and inserts the layer, with its saved id, into a
// room's layers; false, with nothing added, when the record ends early.
bool Layer_LoadSaved(CRoomLayers* layers, IBuffer* buffer);
// A new layer inserted in depth order, with a new id; null name for none.
CLayer* Layer_Create(CRoom* room, int32_t depth, const char* name);
// Puts the instance on the layer its layer id names, else the layer of its depth, else a new
// dynamic layer at that depth.
void Layer_AddInstance(CRoom* room, CInstance* instance);
// Adds an instance element for the instance to the layer (or links the one the layer already
// has for its id) and gives the instance the layer's id and depth.
void Layer_AddInstanceToLayer(CRoom* room, CLayer* layer, CInstance* instance);
// Takes the instance's element off its layer; nothing when it is on no layer.
void Layer_RemoveInstance(CRoom* room, CInstance* instance);
// Takes an element off its layer and frees it.
void Layer_RemoveElementById(CRoom* room, int32_t elementId);
// Removes every element and every layer of the room.
void Layer_DestroyAll(CRoom* room);
// Room end: the elements let go of their run-time links.
void Layer_FreeRoomElements(CRoom* room);
// The id of the layer holding the instance's element, -1 when none.
int32_t Layer_GetInstanceLayerId(CRoom* room, int32_t instanceId);
// Re-links the instance's element after the instance moved between the active and
// deactivated lists.
void Layer_MoveInstanceElement(CRoom* room, CInstance* instance);
// Copies the source's layers and elements into the target.
void Room_CopyLayers(CRoom* target, const CRoom* source);
// Builds the room's layers from the ROOM layer list at a file offset of the image; a list that
// leaves the image ends the load.
void Room_LoadLayers(CRoom* room, const uint8_t* image, uint32_t imageSize, uint32_t listOffset);
// The first id free for layers and elements the runner makes (above every id read).
void Layer_ResetIds();
