// CInstance::CopyFrom: a freshly constructed instance takes another's state, variables,
// path record and skeleton animations.
#include "runner/core/gc/gc_owner_stack.h"
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_path_state.h"
#include "runner/core/instances/instance_room.h"
#include "runner/core/instances/instance_shape.h"
#include "runner/core/util/open_hash_map.h"
#include "runner/core/values/rvalue_copy.h"

namespace {

// Each of the source's variables into a new cell of the destination, in the source's order.
void CopyVariables(CInstance* to, const CInstance* from) {
    if (!from->variables) return;
    // The destination is the collector's owner while its cells are written. The early return above
    // comes before this push, which keeps it paired with the pop.
    GCOwner_Push(to);
    for (int32_t i = 0; i < from->variables->capacity; ++i) {
        const auto& e = from->variables->entries[i];
        // Slots with a hash of zero or less hold no variable.
        if (e.hash <= 0) continue;
        RValue_Copy(to->GetMapVar(e.key), e.value);
    }
    GCOwner_Pop(1);
}

void CopyPathState(CInstance* to, const CInstancePathState& p) {
    to->SetPathIndex(p.pathIndex);
    to->SetPathPosition(p.pathPosition);
    to->SetPathSpeed(p.pathSpeed);
    to->SetPathScale(p.pathScale);
    to->SetPathOrientation(p.pathOrientation);
    to->SetPathEndAction(p.pathEndAction);
    to->SetPathXStart(p.pathXStart);
    to->SetPathYStart(p.pathYStart);
    to->SetTimelineIndex(p.timelineIndex);
    to->SetTimelinePrevPosition(p.timelinePositionPrevious);
    to->SetTimelinePosition(p.timelinePosition);
    to->SetTimelineSpeed(p.timelineSpeed);
    // Written straight into the record, so it has to follow the setters above, which must have
    // made the destination's pathState by then.
    to->pathState->pathPositionPrevious = p.pathPositionPrevious;
}

} // namespace

// Fields are assigned directly instead of through the setters, so nothing is recomputed on the
// way. The physics body, room links and creation codes are not taken over, and the id table is not
// touched although the id is copied.
void CInstance::CopyFrom(CInstance* source, bool addToObject) {
    const CInstance& s = *source;
    // Leaves the current object's lists while the pointer still names it; it is overwritten
    // further down.
    if (object) g_InstanceRoom.leaveObject(object, this);
    frameCountSeen = -1.0f;
    id = s.id;

    sprite_index = s.sprite_index;
    sequenceHead = s.sequenceHead;
    loopCount = s.loopCount;
    sequenceSpeed = s.sequenceSpeed;
    image_index = s.image_index;
    image_speed = s.image_speed;
    pendingFrames = s.pendingFrames;
    image_xscale = s.image_xscale;
    image_yscale = s.image_yscale;
    image_angle = s.image_angle;
    image_alpha = s.image_alpha;
    image_blend = s.image_blend;
    mask_index = s.mask_index;
    depth = s.depth;
    x = s.x;
    y = s.y;
    xstart = s.xstart;
    ystart = s.ystart;
    xprevious = s.xprevious;
    yprevious = s.yprevious;
    // Both velocity forms are copied as they stand. SetSpeed or SetHSpeed would derive one from
    // the other and round it again.
    direction = s.direction;
    speed = s.speed;
    friction = s.friction;
    gravity_direction = s.gravity_direction;
    gravity = s.gravity;
    hspeed = s.hspeed;
    vspeed = s.vspeed;

    // The box is copied rather than computed, so it is only as current as the source's; a dirty
    // source makes this instance report its bounds too.
    if (s.IsBBoxDirty()) {
        SetFlag(INSTANCE_FLAG_BBOX_DIRTY, true);
        g_InstanceRoom.boundsChanged(this);
    } else {
        SetFlag(INSTANCE_FLAG_BBOX_DIRTY, false);
    }
    bbox_left = s.bbox_left;
    bbox_top = s.bbox_top;
    bbox_right = s.bbox_right;
    bbox_bottom = s.bbox_bottom;
    object_index = s.object_index;
    object = s.object;
    if (addToObject && object) g_InstanceRoom.enterObject(object, this);

    for (int32_t i = 0; i < INSTANCE_ALARM_COUNT; ++i)
        alarm[i] = s.alarm[i];
    CopyVariables(this, source);
    // Replaces the whole word, so flags set on this instance earlier in the call do not survive.
    instanceFlags = s.instanceFlags;
    if (s.pathState) CopyPathState(this, *s.pathState);

    rollbackWords[0] = s.rollbackWords[0];
    rollbackWords[1] = s.rollbackWords[1];
    // A source without a skeleton leaves this one's in place, whereas maskSkeleton below ends null
    // in that case. Each instance gets its own copy.
    if (s.skeleton) {
        g_InstanceShape.freeSkeleton(skeleton);
        skeleton = g_InstanceShape.copySkeleton(s.skeleton);
    }
    g_InstanceShape.freeSkeleton(maskSkeleton);
    maskSkeleton = s.maskSkeleton ? g_InstanceShape.copySkeleton(s.maskSkeleton) : nullptr;
    layer = s.layer;
}
