// CRoom's construction, defaults and clearing, its records and its id lists.
#include "runner/run/rooms/room.h"

#include <algorithm>

#include "runner/core/instances/instance.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/values/double_saturate.h"
#include "runner/layer/layers/layer.h"
#include "runner/motion/physics/physics_world.h"
#include "runner/run/collision/collision_tree.h"
#include "runner/run/events/event.h"
#include "runner/run/events/event_dispatch.h"
#include "runner/run/objects/instance_commands.h"
#include "runner/run/rooms/carried_instances.h"

// Builds, resets and tears down a room, and keeps its placed-instance records and id lists.
// SetDefaults is the shared reset: the constructor runs it once the layers object exists, Clear
// runs it after the clean-up events, and CopyFrom runs it on request. The records list holds
// pointers, either into the data file or into ownRecords, so the two are replaced together through
// UseOwnRecords.
CRoom::CRoom() : layers(new CRoomLayers) {
    SetDefaults();
}

// The creation code is not deleted here, because live copies share the definition's pointer;
// FreeDefinitions deletes it for rooms with ownsCode set.
CRoom::~CRoom() {
    FreeActive();
    FreeDeactivated();
    delete physicsWorld;
    delete layers;
    MM_FREE(caption);
}

// Leaves entry and ownsRecords as they are, so Clear resets those two itself, and CopyFrom can
// still choose by ownsRecords after clearing.
void CRoom::SetDefaults() {
    width = 640;
    height = 480;
    speed = 30;
    MM_FREE(caption);
    caption = nullptr;
    persistent = false;
    colour = 0xC0C0C0;
    drawBackgroundColour = true;
    viewsEnabled = false;
    clearWindowBeforeViews = false;
    clearDisplayBuffer = false;
    codeText.clear();
    delete physicsWorld;
    physicsWorld = nullptr;
    physicsEnabled = false;
    records.clear();
    ownRecords.clear();
    for (CView& view : views)
        view = CView{};
    FreeActive();
    FreeDeactivated();
    createdIds.clear();
    Layer_DestroyAll(this);
    sequenceElementIds.clear();
    sequenceList.clear();
    CollisionTree_Rebuild(true);
}

void CRoom::Clear() {
    CRoom* previous = Run_CurrentRoom;
    // The clean-up events run with this room as the current one; the previous room is put back at
    // the end.
    Run_SetCurrentRoom(this);
    constexpr uint32_t kActiveSkip =
        INSTANCE_FLAG_DEAD | INSTANCE_FLAG_DEACTIVATED | INSTANCE_FLAG_PERSISTENT;
    constexpr uint32_t kDeactivatedSkip = INSTANCE_FLAG_DEAD | INSTANCE_FLAG_PERSISTENT;
    for (CRoomInstanceList* list : {&active, &deactivated}) {
        const uint32_t skip = list == &active ? kActiveSkip : kDeactivatedSkip;
        for (CInstance* i = list->first; i;) {
            // Read before the event runs, since unlinking an instance nulls its nextInRoom and
            // would cut the walk short.
            CInstance* next = i->nextInRoom;
            if (!i->HasFlag(skip)) {
                i->SetDestroyed(true);
                PerformEventInstance(i, i, EVENT_CLEAN_UP, 0);
            }
            i = next;
        }
    }
    // Carried instances must leave the lists before SetDefaults, which frees whatever is still
    // linked.
    for (const CarriedInstance& c : g_CarriedInstances)
        DetachInstance(c.instance, true);
    ownsRecords = false;
    SetDefaults();
    entry = nullptr;
    Run_SetCurrentRoom(previous);
}

// Adds a record only, no instance. The existing records are copied by value first, as they may lie
// in the data file: three file records become four own ones. Pointers taken from records earlier
// must not be used afterwards.
int32_t CRoom::AddInstanceRecord(float x, float y, int32_t objectIndex) {
    std::vector<RoomInstanceRecord> copies;
    copies.reserve(records.size() + 1);
    for (const RoomInstanceRecord* r : records)
        copies.push_back(*r);
    const int32_t id = ++InstanceIdCounter;
    copies.push_back({Double_SaturateInt32(x), Double_SaturateInt32(y), objectIndex, id, -1, 1.0f,
                      1.0f, 1.0f, 0, 0xFFFFFFFF, 0.0f, -1});
    UseOwnRecords(std::move(copies));
    return id;
}

void CRoom::ClearInstanceRecords() {
    records.clear();
    ownRecords.clear();
}

// The pointers are taken after the move and address elements of ownRecords, so that vector must
// not grow on its own: a reallocation would leave every pointer dangling.
void CRoom::UseOwnRecords(std::vector<RoomInstanceRecord> copies) {
    ownRecords = std::move(copies);
    records.clear();
    for (RoomInstanceRecord& r : ownRecords)
        records.push_back(&r);
}

void CRoom::AddSequenceElement(uint32_t id) {
    sequenceElementIds.push_back(id);
}

void CRoom::RemoveSequenceElement(uint32_t id) {
    auto found = std::find(sequenceElementIds.begin(), sequenceElementIds.end(), id);
    // An unknown id is ignored. Otherwise the last id fills the gap, so order is not kept:
    // removing 5 from 5, 7, 9 leaves 9, 7.
    if (found == sequenceElementIds.end()) return;
    *found = sequenceElementIds.back();
    sequenceElementIds.pop_back();
}

void CRoom::AddEffectLayer(int32_t id) {
    // An id is held at most once, so RemoveEffectLayer needs to drop just one match.
    if (std::find(effectLayerIds.begin(), effectLayerIds.end(), id) == effectLayerIds.end())
        effectLayerIds.push_back(id);
}

void CRoom::RemoveEffectLayer(int32_t id) {
    auto found = std::find(effectLayerIds.begin(), effectLayerIds.end(), id);
    if (found == effectLayerIds.end()) return;
    *found = effectLayerIds.back();
    effectLayerIds.pop_back();
}

void CRoom::ClearEffectLayers() {
    effectLayerIds.clear();
}
