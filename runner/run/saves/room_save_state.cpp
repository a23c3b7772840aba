// CRoom::SaveState, Room_ReadState and CRoom::LoadState: a room's record in a saved game, its
// views, layers and instances, and taking a read record over into a live room.
#include "runner/run/saves/room_save_state.h"

#include "runner/core/gc/gc.h"
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_id_map.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/objects/object_container.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/double_saturate.h"
#include "runner/data/buffers/buffer.h"
#include "runner/data/buffers/buffer_record.h"
#include "runner/layer/layers/layer.h"
#include "runner/layer/layers/layer_saved.h"
#include "runner/run/objects/object.h"

namespace {

// The smallest layer record: fields, an empty name and four empty groups.
constexpr int64_t kLayerRecordBytes = 17 * 4 + 1;
// The smallest instance record: the fixed part without a path, the layer and no variables.
constexpr int64_t kInstanceRecordBytes = 176 + 8;

void WriteView(BufferRecordWriter& out, const CView& v) {
    out.Bool(v.visible);
    for (float f : {v.viewX, v.viewY, v.viewWidth, v.viewHeight})
        out.S32(Double_SaturateInt32(f));
    for (int32_t i : {v.portX, v.portY, v.portWidth, v.portHeight})
        out.S32(i);
    out.F32(v.angle);
    for (int32_t i : {v.hBorder, v.vBorder, v.hSpeed, v.vSpeed, v.object, v.surfaceId, v.cameraId})
        out.S32(i);
}

void ReadView(BufferRecordReader& in, CView& v) {
    v.visible = in.Bool();
    for (float* f : {&v.viewX, &v.viewY, &v.viewWidth, &v.viewHeight})
        *f = static_cast<float>(in.S32());
    for (int32_t* i : {&v.portX, &v.portY, &v.portWidth, &v.portHeight})
        *i = in.S32();
    v.angle = in.F32();
    for (int32_t* i :
         {&v.hBorder, &v.vBorder, &v.hSpeed, &v.vSpeed, &v.object, &v.surfaceId, &v.cameraId})
        *i = in.S32();
}

// Reads a counted list of instance records into new instances that belong to no list yet.
bool ReadInstances(BufferRecordReader& in, IBuffer* buffer, std::vector<CInstance*>* instances) {
    const int32_t count = in.Count(kInstanceRecordBytes);
    if (!in.Whole()) return false;
    for (int32_t n = 0; n < count; ++n) {
        auto* instance = new CInstance(0.0f, 0.0f, 0, -1, false);
        if (!instance->ReadState(buffer, false)) {
            delete instance;
            return false;
        }
        instances->push_back(instance);
    }
    return true;
}

// Whether the object or one of its ancestors takes part in collisions.
bool HasCollisionInterest(const CObject* object) {
    for (const CObject* o = object; o; o = o->parent)
        if (o->HasFlag(OBJECT_COLLISIONS | OBJECT_COLLISION_INTEREST)) return true;
    return false;
}

} // namespace

RoomSaveRecord::RoomSaveRecord() : layers(new CRoomLayers) {}

RoomSaveRecord::~RoomSaveRecord() {
    for (std::vector<CInstance*>* list : {&active, &deactivated})
        for (CInstance* instance : *list)
            delete instance;
}

void CRoom::SaveState(IBuffer* buffer) {
    BufferRecordWriter out(buffer);
    out.String(caption);
    out.S32(width);
    out.S32(height);
    out.S32(speed);
    out.Bool(persistent);
    out.U32(colour);
    out.Bool(drawBackgroundColour);
    out.String(codeText.c_str());
    out.Bool(viewsEnabled);
    for (const CView& view : views)
        WriteView(out, view);
    out.S32(layers->list.count);
    for (const CLayer* layer = layers->list.first; layer; layer = layer->next)
        layer->WriteState(buffer);
    for (CRoomInstanceList* list : {&active, &deactivated}) {
        out.S32(list->count);
        for (CInstance* i = list->first; i; i = i->nextInRoom)
            i->WriteState(buffer);
    }
}

bool Room_ReadState(IBuffer* buffer, RoomSaveRecord* record) {
    BufferRecordReader in(buffer);
    record->caption = in.String();
    record->width = in.S32();
    record->height = in.S32();
    record->speed = in.S32();
    record->persistent = in.Bool();
    record->colour = in.U32();
    record->drawBackgroundColour = in.Bool();
    record->codeText = in.String();
    record->viewsEnabled = in.Bool();
    for (CView& view : record->views)
        ReadView(in, view);
    const int32_t layerCount = in.Count(kLayerRecordBytes);
    if (!in.Whole()) return false;
    for (int32_t n = 0; n < layerCount; ++n)
        if (!Layer_LoadSaved(record->layers.get(), buffer)) return false;
    BufferRecordReader instances(buffer);
    return ReadInstances(instances, buffer, &record->active) &&
           ReadInstances(instances, buffer, &record->deactivated);
}

void CRoom::LoadState(RoomSaveRecord* record, bool isCurrent) {
    MM_FREE(caption);
    caption = String_Duplicate(record->caption.c_str());
    width = record->width;
    height = record->height;
    speed = record->speed;
    persistent = record->persistent;
    colour = record->colour;
    drawBackgroundColour = record->drawBackgroundColour;
    codeText = record->codeText;
    viewsEnabled = record->viewsEnabled;
    for (int32_t v = 0; v < ROOM_VIEW_COUNT; ++v)
        views[v] = record->views[v];
    delete layers;
    layers = record->layers.release();
    if (isCurrent) Layer_SetupSaved(this);

    for (CInstance* instance : record->active)
        active.Append(instance);
    for (CInstance* instance : record->deactivated) {
        instance->SetInDeactivatedList(true);
        deactivated.Append(instance);
    }
    record->active.clear();
    record->deactivated.clear();

    for (CRoomInstanceList* list : {&active, &deactivated}) {
        for (CInstance* i = list->first; i; i = i->nextInRoom) {
            if (GC_IsEnabled()) ObjectContainer_Add(i);
            // An instance saved on no layer (layer -1) stays on none.
            if (i->layer != -1) Layer_AddInstance(this, i);
            if (!isCurrent) continue;
            Instance_IdMapAdd(i);
            if (list == &deactivated || i->IsDeactivated() || !i->object) continue;
            i->object->AddInstance(i);
            if (HasCollisionInterest(i->object)) i->object->flags |= OBJECT_COLLISION_INTEREST;
        }
    }
    // A room that is not current waits as a room left for later: its layer elements are
    // linked again when it is entered.
    if (!isCurrent) Layer_FreeRoomElements(this);
}
