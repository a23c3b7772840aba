// Copying a room: a definition into a live room (with its placed instances created) and the
// room table's duplicates.
#include "runner/run/rooms/room.h"

#include <cstring>

#include "runner/code/compiled/code_unit.h"
#include "runner/core/gc/gc.h"
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_id_map.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/objects/object_container.h"
#include "runner/layer/cameras/camera_manager.h"
#include "runner/layer/layers/layer.h"
#include "runner/motion/physics/physics_world.h"
#include "runner/run/collision/collision_tree.h"
#include "runner/run/rooms/carried_instances.h"

namespace {

// Copies one room into another: settings, views, physics world and layers first, then records, and
// instances last. That order matters because an instance made from a record looks up its layer in
// the room being filled. Instances come from two places: the source's records, when create is on,
// and the source's own two lists. Caption, world and cameras are duplicated, while the creation
// code pointer is shared.
char* CopyText(const char* text) {
    if (!text) return nullptr;
    // The extra byte holds the terminator, so "abc" takes 4 bytes.
    const size_t n = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(MM_ALLOC(n, false));
    std::memcpy(copy, text, n);
    return copy;
}

// Carries over scale, update speed, gravity and iterations only. The source must not be null;
// CopyFrom checks that.
CPhysicsWorld* CopyWorld(const CPhysicsWorld* source) {
    float gx, gy;
    source->GetGravity(&gx, &gy);
    auto* world = new CPhysicsWorld(source->pixelToMetreScale, source->updateSpeed, gx, gy);
    world->iterations = source->iterations;
    return world;
}

// One placed instance from its record; no event runs.
void CreateFromRecord(CRoom* room, const RoomInstanceRecord& r) {
    auto* instance =
        new CInstance(static_cast<float>(r.x), static_cast<float>(r.y), r.id, r.objectIndex, true);
    instance->creationCode = Code_Get(r.creationCode);
    instance->preCreateCode = Code_Get(r.preCreateCode);
    instance->SetImageXScale(r.xScale);
    instance->SetImageYScale(r.yScale);
    instance->image_speed = r.imageSpeed;
    instance->image_index = static_cast<float>(r.imageIndex);
    instance->frameCountSeen = -1.0f;
    // The low 24 bits are the blend colour and the top byte is the alpha: 0x80FF0000 gives blend
    // 0xFF0000 and alpha 128 / 255, about 0.5.
    instance->image_blend = r.colour & 0xFFFFFF;
    instance->image_alpha = static_cast<float>(r.colour >> 24) / 255.0f;
    instance->SetImageAngle(r.angle);
    instance->CreatePhysicsBody(room);
    // The layer is found by the record's id, so Room_CopyLayers must have run; with no layer
    // found, the instance still enters the room.
    const int32_t layerId = Layer_GetInstanceLayerId(room, r.id);
    if (CLayer* layer = Layer_Find(room, layerId)) Layer_AddInstanceToLayer(room, layer, instance);
    if (GC_IsEnabled()) ObjectContainer_Add(instance);
    room->active.Append(instance);
    Instance_IdMapAdd(instance);
    CollisionTree_AddInstance(instance);
    room->createdIds.push_back(r.id);
}

// A copy of an instance of the source's lists, id included.
CInstance* CopyInstance(CInstance* source) {
    auto* copy = new CInstance(source->x, source->y, source->id, source->object_index, false);
    copy->CopyFrom(source, true);
    copy->creationCode = source->creationCode;
    copy->preCreateCode = source->preCreateCode;
    return copy;
}

} // namespace

// A null source with clear on just resets the room. Without clear, instances already here stay and
// the copies join them. The source must be a different room, since the caption is freed before the
// source's is read.
void CRoom::CopyFrom(CRoom* source, bool clear, bool create) {
    if (clear) SetDefaults();
    if (!source) return;
    MM_FREE(caption);
    caption = CopyText(source->caption);
    codeText = source->codeText;
    width = source->width;
    height = source->height;
    speed = source->speed;
    persistent = source->persistent;
    colour = source->colour;
    drawBackgroundColour = source->drawBackgroundColour;
    creationCode = source->creationCode;
    physicsEnabled = source->physicsEnabled;
    gravityX = source->gravityX;
    gravityY = source->gravityY;
    pixelsToMetres = source->pixelsToMetres;
    viewsEnabled = source->viewsEnabled;
    clearWindowBeforeViews = source->clearWindowBeforeViews;
    clearDisplayBuffer = source->clearDisplayBuffer;
    for (int32_t v = 0; v < ROOM_VIEW_COUNT; ++v) {
        // The whole view is assigned at once, so this room's surface id is saved and put back. The
        // camera is duplicated rather than shared, and the id stays -1 when no duplicate is
        // returned.
        const int32_t surface = views[v].surfaceId;
        views[v] = source->views[v];
        views[v].surfaceId = surface;
        views[v].cameraId = -1;
        if (CCamera* camera = CameraManager::Duplicate(source->views[v].cameraId))
            views[v].cameraId = camera->id;
    }
    delete physicsWorld;
    physicsWorld = source->physicsWorld ? CopyWorld(source->physicsWorld) : nullptr;
    Room_CopyLayers(this, source);

    if (ownsRecords) {
        int32_t entrySpeed = source->speed;
        // The speed is read from the source's entry by memcpy, which needs no alignment; without
        // an entry, the source's speed field serves.
        if (source->entry) std::memcpy(&entrySpeed, source->entry + 16, 4);
        MakeOwnEntry(entrySpeed);
        std::vector<RoomInstanceRecord> copies;
        copies.reserve(source->records.size());
        // Copied by value, so this room's records do not depend on the source's lifetime.
        for (const RoomInstanceRecord* r : source->records)
            copies.push_back(*r);
        UseOwnRecords(std::move(copies));
    } else {
        // Here the entry and the record pointers are shared, so they hold only while the source's
        // records stay in place.
        entry = source->entry;
        records = source->records;
    }

    if (create && source->entry) {
        // Records without an object are skipped, and so are those whose id belongs to a carried
        // instance, which would otherwise exist twice.
        for (const RoomInstanceRecord* r : source->records)
            if (r->objectIndex >= 0 && !Carried_HasId(r->id)) CreateFromRecord(this, *r);
    }
    for (CInstance* i = source->active.first; i; i = i->nextInRoom)
        EnterNewInstance(CopyInstance(i), active);
    for (CInstance* i = source->deactivated.first; i; i = i->nextInRoom) {
        CInstance* copy = CopyInstance(i);
        // The flag has to match the list, because UnlinkInstance uses it to choose the list to
        // unlink from.
        copy->SetInDeactivatedList(true);
        EnterNewInstance(copy, deactivated);
    }
}
