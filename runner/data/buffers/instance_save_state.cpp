// The record of one instance in a saved game: CInstance::WriteState and CInstance::ReadState.
#include "runner/core/instances/instance.h"

#include "runner/core/gc/gc_owner_stack.h"
#include "runner/core/instances/instance_path_state.h"
#include "runner/core/instances/instance_room.h"
#include "runner/core/util/open_hash_map.h"
#include "runner/core/values/rvalue_convert.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/data/buffers/buffer.h"
#include "runner/data/buffers/buffer_record.h"
#include "runner/data/buffers/rvalue_serialise.h"

#include <memory>

namespace {

// Numbers read in turn; after the first read past the end every read gives 0.
struct RecordReader {
    IBuffer* buffer;
    // Once false it stays false, so ReadRecord can read a long run of fields and test this flag
    // once at the end.
    bool whole = true;

    // Every number passes through a double, which holds each int32, uint32 and float exactly, so
    // the casts in S32, U32 and F32 lose nothing.
    double Next(int32_t type) {
        RValue v{};
        if (whole && buffer->Read(type, &v) != BUFFER_OK) whole = false;
        return whole ? RValue_AsReal(&v) : 0.0;
    }
    int32_t S32() { return static_cast<int32_t>(Next(BUFFER_S32)); }
    uint32_t U32() { return static_cast<uint32_t>(Next(BUFFER_U32)); }
    float F32() { return static_cast<float>(Next(BUFFER_F32)); }
};

// The fields of a record, read whole before any of them is applied.
struct InstanceRecord {
    int32_t id, objectIndex, spriteIndex, maskIndex, persistent, layer;
    uint32_t flags, imageBlend;
    float imageIndex, imageSpeed, imageXScale, imageYScale, imageAngle, imageAlpha;
    float depth, x, y, xstart, ystart, xprevious, yprevious, direction, speed, friction;
    float gravityDirection, gravity, hspeed, vspeed;
    float bboxLeft, bboxRight, bboxTop, bboxBottom;
    int32_t alarm[INSTANCE_ALARM_COUNT];
    // Tells whether path was filled from the record; ReadState applies path only when this is set.
    bool hasPath;
    CInstancePathState path;
    // Length of both slotIds and values. The destructor relies on it, so it must not exceed the
    // number of values allocated.
    int32_t variableCount;
    std::unique_ptr<int32_t[]> slotIds;
    std::unique_ptr<RValue[]> values;

    // Frees the values on success and on failure alike. Values is still null when ReadRecord gave
    // up before allocating, and then there is nothing to free.
    ~InstanceRecord() {
        for (int32_t i = 0; values && i < variableCount; ++i)
            RValue_Free(&values[i]);
    }
};

// Reads the fields in exactly the order WriteState writes them; a field added, dropped or moved in
// one must change in the other, or all later fields shift. It touches only the buffer and the
// record, never the instance.
bool ReadRecord(IBuffer* buffer, InstanceRecord* r) {
    RecordReader in{buffer};
    r->id = in.S32();
    r->flags = in.U32();
    r->objectIndex = in.S32();
    r->spriteIndex = in.S32();
    r->imageIndex = in.F32();
    r->imageSpeed = in.F32();
    r->imageXScale = in.F32();
    r->imageYScale = in.F32();
    r->imageAngle = in.F32();
    r->imageAlpha = in.F32();
    r->imageBlend = in.U32();
    r->maskIndex = in.S32();
    // Same order as the list of floats in WriteState, from depth to the four bounds.
    for (float* f :
         {&r->depth, &r->x, &r->y, &r->xstart, &r->ystart, &r->xprevious, &r->yprevious,
          &r->direction, &r->speed, &r->friction, &r->gravityDirection, &r->gravity, &r->hspeed,
          &r->vspeed, &r->bboxLeft, &r->bboxRight, &r->bboxTop, &r->bboxBottom})
        *f = in.F32();
    r->persistent = in.S32();
    for (int32_t& a : r->alarm)
        a = in.S32();
    r->hasPath = in.S32() != 0;
    // The path and timeline numbers are present only after a non-zero marker, so reading them
    // without it would consume the layer and the variables.
    if (r->hasPath) {
        CInstancePathState& p = r->path;
        p.pathIndex = in.S32();
        p.pathPosition = in.F32();
        p.pathPositionPrevious = in.F32();
        p.pathSpeed = in.F32();
        p.pathScale = in.F32();
        p.pathOrientation = in.F32();
        p.pathEndAction = in.S32();
        p.pathXStart = in.F32();
        p.pathYStart = in.F32();
        p.timelineIndex = in.S32();
        p.timelinePositionPrevious = in.F32();
        p.timelinePosition = in.F32();
        p.timelineSpeed = in.F32();
    }
    r->layer = in.S32();
    // This count sizes two allocations, so it is checked against the bytes left first: with 40
    // bytes left, 5 entries pass and 6 are refused.
    r->variableCount = in.S32();
    // Every entry takes at least its slot id and a value's kind word.
    if (!in.whole || r->variableCount < 0 ||
        r->variableCount > (buffer->size - buffer->position) / 8) {
        r->variableCount = 0;
        return false;
    }
    r->slotIds.reset(new int32_t[r->variableCount]);
    // The trailing parentheses zero the values, so the destructor can also free entries that a
    // failed read never reached.
    r->values.reset(new RValue[r->variableCount]());
    for (int32_t i = 0; i < r->variableCount; ++i) {
        r->slotIds[i] = in.S32();
        // The value is read straight from the buffer, past the reader, so a failure in it is not
        // recorded in whole and has to be tested separately.
        if (!in.whole || !RValue_Deserialise(&r->values[i], buffer)) return false;
    }
    return true;
}

} // namespace

// Writes the record that ReadRecord parses: fixed fields, an optional block of path and timeline
// numbers, the layer, then the variables as pairs of slot id and value.
void CInstance::WriteState(IBuffer* buffer) {
    // The bounds are part of the record and ReadState assigns them as saved, so stale ones are
    // recomputed before anything is written.
    if (IsBBoxDirty()) ComputeBoundingBox(true);
    Buffer_WriteNumber(buffer, BUFFER_S32, id);
    Buffer_WriteNumber(buffer, BUFFER_U32, instanceFlags);
    Buffer_WriteNumber(buffer, BUFFER_S32, object_index);
    Buffer_WriteNumber(buffer, BUFFER_S32, sprite_index);
    for (float f : {image_index, image_speed, image_xscale, image_yscale, image_angle, image_alpha})
        Buffer_WriteNumber(buffer, BUFFER_F32, f);
    Buffer_WriteNumber(buffer, BUFFER_U32, image_blend);
    Buffer_WriteNumber(buffer, BUFFER_S32, mask_index);
    for (float f :
         {depth, x, y, xstart, ystart, xprevious, yprevious, direction, speed, friction,
          gravity_direction, gravity, hspeed, vspeed, bbox_left, bbox_right, bbox_top, bbox_bottom})
        Buffer_WriteNumber(buffer, BUFFER_F32, f);
    Buffer_WriteNumber(buffer, BUFFER_S32, IsPersistent() ? 1 : 0);
    for (int32_t a : alarm)
        Buffer_WriteNumber(buffer, BUFFER_S32, a);
    // This marker tells the reader whether the 13 path and timeline numbers follow.
    Buffer_WriteNumber(buffer, BUFFER_S32, pathState ? 1 : 0);
    if (pathState) {
        const CInstancePathState& p = *pathState;
        Buffer_WriteNumber(buffer, BUFFER_S32, p.pathIndex);
        for (float f :
             {p.pathPosition, p.pathPositionPrevious, p.pathSpeed, p.pathScale, p.pathOrientation})
            Buffer_WriteNumber(buffer, BUFFER_F32, f);
        Buffer_WriteNumber(buffer, BUFFER_S32, p.pathEndAction);
        Buffer_WriteNumber(buffer, BUFFER_F32, p.pathXStart);
        Buffer_WriteNumber(buffer, BUFFER_F32, p.pathYStart);
        Buffer_WriteNumber(buffer, BUFFER_S32, p.timelineIndex);
        for (float f : {p.timelinePositionPrevious, p.timelinePosition, p.timelineSpeed})
            Buffer_WriteNumber(buffer, BUFFER_F32, f);
    }
    Buffer_WriteNumber(buffer, BUFFER_S32, layer);
    // The reader takes exactly this many entries, so the count must equal the number of entries
    // the loop below does not skip. Without a variable map it is 0 and the record ends here.
    Buffer_WriteNumber(buffer, BUFFER_S32, variables ? variables->count : 0);
    if (!variables) return;
    for (int32_t i = 0; i < variables->capacity; ++i) {
        const auto& entry = variables->entries[i];
        // Only entries with a positive hash are written; the loop runs over the whole capacity,
        // including unoccupied places.
        if (entry.hash <= 0) continue;
        Buffer_WriteNumber(buffer, BUFFER_S32, entry.key);
        RValue_Serialise(GetSlot(entry.key), buffer);
    }
}

// Works in two phases: the whole record is parsed first, then applied. A short or malformed record
// therefore returns false with the instance unchanged and the buffer back where it was.
bool CInstance::ReadState(IBuffer* buffer, bool addToObject) {
    const int32_t start = buffer->position;
    // The braces zero the plain fields, so variableCount is 0 even if the read stops early.
    InstanceRecord r{};
    if (!ReadRecord(buffer, &r)) {
        buffer->position = start;
        return false;
    }
    id = r.id;
    // Membership of the layer and of the runner's lists is this instance's own, not the saved one.
    constexpr uint32_t kKept = INSTANCE_FLAG_ON_LAYER | INSTANCE_FLAG_IN_TREE |
                               INSTANCE_FLAG_OBJECT_CHANGE | INSTANCE_FLAG_IN_DEACTIVATED_LIST;
    // Bits in kKept come from this instance and the others from the record: a layer bit set in the
    // save but clear here stays clear.
    instanceFlags = (r.flags & ~kKept) | (instanceFlags & kKept);
    // The last argument is true only if the caller asked for it and the saved flags do not mark
    // the instance as deactivated.
    g_InstanceRoom.takeObject(this, r.objectIndex,
                              addToObject && (r.flags & INSTANCE_FLAG_DEACTIVATED) == 0);
    frameCountSeen = -1.0f;
    sprite_index = r.spriteIndex;
    image_index = r.imageIndex;
    image_speed = r.imageSpeed;
    image_xscale = r.imageXScale;
    image_yscale = r.imageYScale;
    image_angle = r.imageAngle;
    image_alpha = r.imageAlpha;
    image_blend = r.imageBlend;
    mask_index = r.maskIndex;
    depth = r.depth;
    x = r.x;
    y = r.y;
    xstart = r.xstart;
    ystart = r.ystart;
    xprevious = r.xprevious;
    yprevious = r.yprevious;
    direction = r.direction;
    speed = r.speed;
    friction = r.friction;
    gravity_direction = r.gravityDirection;
    gravity = r.gravity;
    hspeed = r.hspeed;
    vspeed = r.vspeed;
    // The bounds are taken from the record rather than worked out from the position and scale
    // assigned above.
    bbox_left = r.bboxLeft;
    bbox_right = r.bboxRight;
    bbox_top = r.bboxTop;
    bbox_bottom = r.bboxBottom;
    for (int32_t i = 0; i < INSTANCE_ALARM_COUNT; ++i)
        alarm[i] = r.alarm[i];
    // Comes after instanceFlags has been replaced, so the record's own persistence number has the
    // last word.
    SetPersistent(r.persistent != 0);
    if (r.hasPath) {
        const CInstancePathState& p = r.path;
        // Goes through the setters because pathState can be null, as the test in WriteState shows.
        SetPathIndex(p.pathIndex);
        SetPathPosition(p.pathPosition);
        SetPathPositionPrevious(p.pathPositionPrevious);
        SetPathSpeed(p.pathSpeed);
        SetPathScale(p.pathScale);
        SetPathOrientation(p.pathOrientation);
        SetPathEndAction(p.pathEndAction);
        SetPathXStart(p.pathXStart);
        SetPathYStart(p.pathYStart);
        SetTimelineIndex(p.timelineIndex);
        SetTimelinePrevPosition(p.timelinePositionPrevious);
        SetTimelinePosition(p.timelinePosition);
        SetTimelineSpeed(p.timelineSpeed);
    }
    layer = r.layer;
    // The instance is the current garbage collector owner while its variable slots are assigned.
    // Push and pop must stay paired, so no return may be added between them.
    GCOwner_Push(this);
    // The record frees its values when this method returns, so the assignment must leave each slot
    // with its own hold on a string or array.
    for (int32_t i = 0; i < r.variableCount; ++i)
        *GetSlot(r.slotIds[i]) = r.values[i];
    GCOwner_Pop(1);
    return true;
}
