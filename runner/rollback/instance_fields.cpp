// The instance record's fields: read from an instance, and stored back.
#include "runner/rollback/instance_fields.h"

#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_path_state.h"
#include "runner/core/values/double_saturate.h"

namespace {

// Flags kept by the instance itself: on a layer, in the collision tree.
constexpr uint32_t kLocalFlags = 0x400 | 0x8000;

// The float members of fields 7 to 12 and 15 to 32, in record order.
struct FloatMember {
    const char* label;
    // A pointer to member lets one table serve both directions: Head reads through it and
    // Rollback_ApplyHeadFields writes through it, so the two cannot disagree on the order within
    // the table.
    float CInstance::*member;
};
// Six entries at indices 6 to 11 of the head list. Adding or moving one shifts the fields after it
// and so changes the record.
const FloatMember kImageFloats[] = {
    {"i_imageindex", &CInstance::image_index},   {"i_imagespeed", &CInstance::image_speed},
    {"i_imagescalex", &CInstance::image_xscale}, {"i_imagescaley", &CInstance::image_yscale},
    {"i_imageangle", &CInstance::image_angle},   {"i_imagealpha", &CInstance::image_alpha},
};
// Eighteen entries at indices 14 to 31 of the head list, between the mask index and the persistent
// field.
const FloatMember kMotionFloats[] = {
    {"i_depth", &CInstance::depth},
    {"i_x", &CInstance::x},
    {"i_y", &CInstance::y},
    {"i_xstart", &CInstance::xstart},
    {"i_ystart", &CInstance::ystart},
    {"i_xprevious", &CInstance::xprevious},
    {"i_yprevious", &CInstance::yprevious},
    {"i_direction", &CInstance::direction},
    {"i_speed", &CInstance::speed},
    {"i_friction", &CInstance::friction},
    {"i_gravitydir", &CInstance::gravity_direction},
    {"i_gravity", &CInstance::gravity},
    {"i_hspeed", &CInstance::hspeed},
    {"i_vspeed", &CInstance::vspeed},
    {"i_bbox.left", &CInstance::bbox_left},
    {"i_bbox.right", &CInstance::bbox_right},
    {"i_bbox.top", &CInstance::bbox_top},
    {"i_bbox.bottom", &CInstance::bbox_bottom},
};

// Builds the head list from an instance, or the same labels and types with zeros when given null.
// Using one function for both keeps the layout for reading equal to the one for writing. The
// values travel as double, which holds every 32-bit integer and every float exactly.
std::vector<StateField> Head(CInstance* i) {
    std::vector<StateField> f;
    // The two local bits are masked out, so instances that differ only in them give the same
    // field.
    f.push_back({"m_Instflags", FIELD_U32, i ? double(i->instanceFlags & ~kLocalFlags) : 0});
    f.push_back({"i_objectindex", FIELD_S32, i ? double(i->object_index) : 0});
    f.push_back({"i_spriteindex", FIELD_S32, i ? double(i->sprite_index) : 0});
    f.push_back({"i_sequencePos", FIELD_F32, i ? double(i->sequenceHead) : 0});
    // The loop count is an integer in the instance but a float in the record;
    // Rollback_ApplyHeadFields turns it back.
    f.push_back({"i_lastSequencePos", FIELD_F32, i ? double(i->loopCount) : 0});
    f.push_back({"i_sequenceDir", FIELD_F32, i ? double(i->sequenceSpeed) : 0});
    for (const FloatMember& m : kImageFloats)
        f.push_back({m.label, FIELD_F32, i ? double(i->*m.member) : 0});
    f.push_back({"i_imageblend", FIELD_U32, i ? double(i->image_blend) : 0});
    f.push_back({"i_maskindex", FIELD_S32, i ? double(i->mask_index) : 0});
    for (const FloatMember& m : kMotionFloats)
        f.push_back({m.label, FIELD_F32, i ? double(i->*m.member) : 0});
    f.push_back({"persistent", FIELD_S32, i && i->IsPersistent() ? 1.0 : 0.0});
    // One field per alarm, all with the same label, so the position alone tells them apart.
    for (int32_t a = 0; a < INSTANCE_ALARM_COUNT; ++a)
        f.push_back({"timer[]", FIELD_S32, i ? double(i->alarm[a]) : 0});
    return f;
}

// The order here is tied to the literal indices 0 to 12 in Rollback_ApplyPathFields; move a field
// in one and the other must follow. Null gives zeros with the same labels and types.
std::vector<StateField> Path(const CInstancePathState* p) {
    return {
        {"pPath->i_pathindex", FIELD_S32, p ? double(p->pathIndex) : 0},
        {"pPath->i_pathposition", FIELD_F32, p ? double(p->pathPosition) : 0},
        {"pPath->i_pathpositionprevious", FIELD_F32, p ? double(p->pathPositionPrevious) : 0},
        {"pPath->i_pathspeed", FIELD_F32, p ? double(p->pathSpeed) : 0},
        {"pPath->i_pathscale", FIELD_F32, p ? double(p->pathScale) : 0},
        {"pPath->i_pathorientation", FIELD_F32, p ? double(p->pathOrientation) : 0},
        {"pPath->i_pathend", FIELD_S32, p ? double(p->pathEndAction) : 0},
        {"pPath->i_pathxstart", FIELD_F32, p ? double(p->pathXStart) : 0},
        {"pPath->i_pathystart", FIELD_F32, p ? double(p->pathYStart) : 0},
        {"pPath->i_timelineindex", FIELD_S32, p ? double(p->timelineIndex) : 0},
        {"pPath->i_timelineprevposition", FIELD_F32, p ? double(p->timelinePositionPrevious) : 0},
        {"pPath->i_timelineposition", FIELD_F32, p ? double(p->timelinePosition) : 0},
        {"pPath->i_timelinespeed", FIELD_F32, p ? double(p->timelineSpeed) : 0},
    };
}

std::vector<StateField> Tail(const CInstance* i) {
    // The state is read as a signed 16-bit number, so 65535 is recorded as -1.
    return {{"m_nMouseOver", FIELD_S16, i ? double(int16_t(i->mouseOverState)) : 0},
            {"i_lastImageNumber", FIELD_F32, i ? double(i->frameCountSeen) : 0}};
}

// Narrowing loses nothing for a value that began as a float. The index is not checked, so the list
// must have the full length of its layout.
float F(const std::vector<StateField>& f, size_t at) {
    return float(f[at].value);
}

// Fits the signed fields only: an unsigned value above 2147483647 is outside int32_t, so the flags
// and the blend colour are cast to uint32_t where they are used.
int32_t I(const std::vector<StateField>& f, size_t at) {
    return int32_t(f[at].value);
}

} // namespace

std::vector<StateField> Rollback_HeadFields(CInstance* instance) {
    return Head(instance);
}

std::vector<StateField> Rollback_PathFields(const CInstancePathState& path) {
    return Path(&path);
}

std::vector<StateField> Rollback_TailFields(const CInstance* instance) {
    return Tail(instance);
}

std::vector<StateField> Rollback_HeadLayout() {
    // Null selects the zero list, which has the same length and types as a filled one.
    return Head(nullptr);
}

std::vector<StateField> Rollback_PathLayout() {
    return Path(nullptr);
}

std::vector<StateField> Rollback_TailLayout() {
    return Tail(nullptr);
}

// Reads the list front to back with one running index, in the order in which Head pushed it. A
// field added to Head needs its step here at the same place, or the later members take their
// neighbours' values.
void Rollback_ApplyHeadFields(CInstance* i, const std::vector<StateField>& f, bool setObject) {
    size_t at = 0;
    const auto flags = uint32_t(f[at++].value);
    // Membership of the layer and of the runner's lists is this instance's own, not the saved one,
    // and so are its deactivation and a pending destruction: a saved state holds only active
    // instances that await none.
    constexpr uint32_t kKept = INSTANCE_FLAG_ON_LAYER | INSTANCE_FLAG_IN_TREE |
                               INSTANCE_FLAG_OBJECT_CHANGE | INSTANCE_FLAG_IN_DEACTIVATED_LIST |
                               INSTANCE_FLAG_DEACTIVATED | INSTANCE_FLAG_DEAD |
                               INSTANCE_FLAG_DESTROY_DEFERRED | INSTANCE_FLAG_DEFERRED_RUNS_DESTROY;
    // Kept bits come from the instance and the rest from the record: a kept bit set only in the
    // record is dropped, and an unkept bit set only in the instance is cleared.
    i->instanceFlags = (i->instanceFlags & kKept) | (flags & ~kKept);
    // The index is read even when it is not used, so that the running position moves past it and
    // the sprite index is read from the right field.
    const int32_t objectIndex = I(f, at++);
    // The object comes before the sprite, image and motion fields, so the saved values stored
    // below stand whatever the change of object sets.
    if (setObject) i->SetObjectIndex(objectIndex, true);
    i->sprite_index = I(f, at++);
    i->sequenceHead = F(f, at++);
    // The record holds a float, which can lie outside the range of int32_t, where a plain cast
    // would be undefined.
    i->loopCount = Double_SaturateInt32(F(f, at++));
    i->sequenceSpeed = F(f, at++);
    for (const FloatMember& m : kImageFloats)
        i->*m.member = F(f, at++);
    // Cast as unsigned, because I() could not take a value above 2147483647.
    i->image_blend = uint32_t(f[at++].value);
    i->mask_index = I(f, at++);
    for (const FloatMember& m : kMotionFloats)
        i->*m.member = F(f, at++);
    // Any non-zero value counts as persistent. This runs after the flags were stored, so this
    // field has the last word on persistence.
    i->SetPersistent(I(f, at++) != 0);
    // Bound by reference, so the loop writes the instance's own alarms.
    for (int32_t& alarm : i->alarm)
        alarm = I(f, at++);
}

// Goes through the instance's setters and not through the path state itself. The path index is set
// before the path position and the timeline index before its positions, so the saved positions
// stand whatever setting an index does.
void Rollback_ApplyPathFields(CInstance* i, const std::vector<StateField>& f) {
    i->SetPathIndex(I(f, 0));
    i->SetPathPosition(F(f, 1));
    i->SetPathPositionPrevious(F(f, 2));
    i->SetPathSpeed(F(f, 3));
    i->SetPathScale(F(f, 4));
    i->SetPathOrientation(F(f, 5));
    i->SetPathEndAction(I(f, 6));
    i->SetPathXStart(F(f, 7));
    i->SetPathYStart(F(f, 8));
    i->SetTimelineIndex(I(f, 9));
    i->SetTimelinePrevPosition(F(f, 10));
    i->SetTimelinePosition(F(f, 11));
    i->SetTimelineSpeed(F(f, 12));
}

void Rollback_ApplyTailFields(CInstance* i, const std::vector<StateField>& f) {
    // Undoes the signed reading in Tail: -1 becomes 65535 again.
    i->mouseOverState = uint16_t(int16_t(I(f, 0)));
    i->frameCountSeen = F(f, 1);
}
