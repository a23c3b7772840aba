// CRoom: a room's definition or its live copy: size, speed, colours, eight views, physics
// world, the active and deactivated instance lists, the placed-instance records and the
// layers; the current room.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CCode;
class CInstance;
class CPhysicsWorld;
struct CLayer;
struct CLayerElement;
struct CRoomLayers;

constexpr int32_t ROOM_VIEW_COUNT = 8;

// A room's intrusive list of instances through their nextInRoom and prevInRoom links.
struct CRoomInstanceList {
    CInstance* first = nullptr;
    CInstance* last = nullptr;
    int32_t count = 0;

    void Append(CInstance* instance);
    void Prepend(CInstance* instance);
    void Unlink(CInstance* instance);
    // Whether the instance is linked into a room list (this one, when it is the one its flags
    // name).
    bool Contains(const CInstance* instance) const;
    // Whether the instance is in this very list (a walk of the list).
    bool Holds(const CInstance* instance) const;
};

struct CView {
    bool visible = false;
    float viewX = 0.0f;
    float viewY = 0.0f;
    float viewWidth = 640.0f;
    float viewHeight = 480.0f;
    int32_t portX = 0;
    int32_t portY = 0;
    int32_t portWidth = 640;
    int32_t portHeight = 480;
    float angle = 0.0f;
    int32_t hBorder = 32;
    int32_t vBorder = 32;
    int32_t hSpeed = -1;
    int32_t vSpeed = -1;
    int32_t object = -1;
    int32_t surfaceId = -1;
    int32_t cameraId = -1;
};

// One placed instance of a ROOM entry (48 bytes, used in place in the data file). The two code
// fields hold code entry indices in the file and positions in the table of code units after
// loading.
struct RoomInstanceRecord {
    int32_t x;
    int32_t y;
    int32_t objectIndex;
    int32_t id;
    int32_t creationCode;
    float xScale;
    float yScale;
    float imageSpeed;
    int32_t imageIndex;
    uint32_t colour;
    float angle;
    int32_t preCreateCode;
};
static_assert(sizeof(RoomInstanceRecord) == 48);

struct RoomSaveRecord;
class IBuffer;

class CRoom {
  public:
    char* caption = nullptr; // owned
    int32_t speed = 30;
    int32_t width = 640;
    int32_t height = 480;
    bool persistent = false;
    uint32_t colour = 0xC0C0C0;
    bool drawBackgroundColour = true;
    bool viewsEnabled = false;
    bool clearWindowBeforeViews = false;
    bool clearDisplayBuffer = false;
    CView views[ROOM_VIEW_COUNT];
    std::string codeText;
    CCode* creationCode = nullptr; // live copies share the definition's
    bool ownsCode = false;         // set for definitions read from the data file
    bool physicsEnabled = false;
    int32_t gravityX = 0;
    int32_t gravityY = 0;
    float pixelsToMetres = 0.0f;
    CPhysicsWorld* physicsWorld = nullptr; // owned; null when the room has none
    CRoomInstanceList active;
    CRoomInstanceList deactivated;
    // Ids of the instances made from the records, in record order.
    std::vector<int32_t> createdIds;
    // The ROOM entry (in the data file, or ownEntry); null for none.
    uint8_t* entry = nullptr;
    std::vector<uint8_t> ownEntry;
    // The placed-instance records: in the data file, or in ownRecords.
    std::vector<RoomInstanceRecord*> records;
    std::vector<RoomInstanceRecord> ownRecords;
    std::string name;
    // Set for rooms made by room_duplicate: the records are copied and freed with the room.
    bool ownsRecords = false;
    CRoomLayers* layers; // owned, always present
    std::vector<uint32_t> sequenceElementIds;
    // The data file's list of sequences that the room places on a layer of its own, until
    // they are placed once every chunk is read.
    std::vector<int32_t> sequenceList;
    std::vector<int32_t> effectLayerIds;

    CRoom();
    ~CRoom();
    CRoom(const CRoom&) = delete;
    CRoom& operator=(const CRoom&) = delete;

    // Restores the defaults, freeing the instances, layers and records.
    void SetDefaults();
    // Reads one ROOM entry at a file offset of the image; a malformed entry ends the load.
    void LoadFromWad(uint8_t* image, uint32_t imageSize, uint32_t entryOffset);
    // Copies the source into this room; with create on, the source's records become new
    // instances (no events run).
    void CopyFrom(CRoom* source, bool clear, bool create);
    // CleanUp for the instances left behind, then everything freed as by SetDefaults.
    void Clear();

    // Instance lists.
    CInstance* CreateInstanceAtDepth(float x, float y, int32_t depth, int32_t objectIndex);
    // Null when the layer is null.
    CInstance* CreateInstanceOnLayer(float x, float y, CLayer* layer, int32_t objectIndex);
    CInstance* CreateInstance(float x, float y, int32_t objectIndex);
    void AddCopiedInstance(CInstance* instance);
    void CleanupDeadInstances(bool upToCurrentStep);
    void RemoveInstance(CInstance* instance, bool leaveContainer, bool leaveLayer,
                        bool checkMembership);
    void DetachInstance(CInstance* instance, bool leaveLayer);
    // Unlinks the instance from whichever list holds it and releases it from the object
    // container, without freeing it.
    void UnlinkInstance(CInstance* instance);
    void ActivatePending();
    void CleanUpPersistent();
    void FreeActive();
    void FreeDeactivated();
    void DestroyManagedInstances();

    // An empty entry of the room's own with that speed.
    void MakeOwnEntry(int32_t entrySpeed);

    // Saved games: appends the room's record; takes over a record read by Room_ReadState (the
    // current room's instances enter the id map, their objects' lists and their layers; another
    // room's wait, as in a room left for later, until it is entered).
    void SaveState(IBuffer* buffer);
    void LoadState(RoomSaveRecord* record, bool isCurrent);

    // Records.
    int32_t AddInstanceRecord(float x, float y, int32_t objectIndex);
    void ClearInstanceRecords();

    // Layers.
    void AddElementToLayer(CLayer* layer, CLayerElement* element, bool atEnd);
    void RemoveElement(CLayer* layer, CLayerElement* element, bool destroyInstance);
    void DestroyLayer(int32_t layerId);
    void SetupLayerElements();
    void UpdateLayerAnimation();
    void AddSequenceElement(uint32_t id);
    void RemoveSequenceElement(uint32_t id);
    void AddEffectLayer(int32_t id);
    void RemoveEffectLayer(int32_t id);
    void ClearEffectLayers();

  private:
    // Steps shared by every path that brings a new instance into the room once it is built:
    // the object container, the tail of the list and the id map.
    void EnterNewInstance(CInstance* instance, CRoomInstanceList& list);
    void EnterNewInstance(CInstance* instance) { EnterNewInstance(instance, active); }
    void UseOwnRecords(std::vector<RoomInstanceRecord> copies);
};

// The live room being run, or null.
extern CRoom* Run_CurrentRoom;
void Run_SetCurrentRoom(CRoom* room);
