// Instance built-in variables of drawing: the sprite and image state, the mask, depth and
// layer, the flags scripts may set, and the alarms.
#include "runner/code/builtins/arguments.h"
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_builtins.h"
#include "runner/core/util/pointer_list.h"
#include "runner/core/values/rvalue.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/layer/layers/layer.h"
#include "runner/run/builtin_variables/builtin_rows.h"
#include "runner/run/builtin_variables/builtin_setter_value.h"
#include "runner/run/builtin_variables/instance_builtin_accessors.h"
#include "runner/run/collision/collision_tree.h"
#include "runner/run/frame/deferred_changes.h"
#include "runner/run/objects/object.h"
#include "runner/run/rooms/room.h"

#include <cmath>

namespace {

// Implements the instance variables for sprite, image, mask, depth, layer, flags and alarms. Every
// handler first resolves self through InstanceBuiltin_Self and returns false, changing nothing,
// when that gives no instance. Plain values go straight to a field through the shared accessor
// templates, while values with dependent state go through a CInstance setter or are followed by an
// update. Changes to solid reach the collision tree, depth joins a list for later, and a layer
// change moves the instance at once. Values are narrowed to float before they are stored in float
// fields.
float SetterFloat(const RValue* value) {
    return static_cast<float>(BuiltinSet_Real(value));
}

// B1 on the number narrowed to a 32-bit float.
bool FloatB1(const RValue* value) {
    // nearbyint rounds halves to the even number in the default rounding mode, so 0.5 gives 0 and
    // counts as false, 0.6 gives 1 and counts as true, and -0.6 gives -1, also true. Narrowing
    // comes first: 0.50000001 becomes exactly 0.5 as a float and so is false.
    return std::nearbyint(SetterFloat(value)) != 0.0f;
}

// Sets or clears the bit by one of the boolean tests.
template <uint32_t Bit, BuiltinBoolTest Test>
bool SetFlag(VVObjectBase* self, int32_t, const RValue* value) {
    CInstance* i = InstanceBuiltin_Self(self);
    if (!i) return false;
    // Test is a template argument, so each row states which boolean rule its variable follows.
    i->SetFlag(Bit, BuiltinSet_Bool(Test, value));
    return true;
}

// Same as SetFlag but with the float test above, used for visible and persistent.
template <uint32_t Bit> bool SetFlagFloatB1(VVObjectBase* self, int32_t, const RValue* value) {
    CInstance* i = InstanceBuiltin_Self(self);
    if (!i) return false;
    i->SetFlag(Bit, FloatB1(value));
    return true;
}

bool SV_Solid(VVObjectBase* self, int32_t, const RValue* value) {
    CInstance* i = InstanceBuiltin_Self(self);
    if (!i) return false;
    if (FloatB1(value)) {
        i->SetSolid(true);
        // The box is marked stale before the tree is told, so that the instance is already flagged
        // when the tree handles it. This happens even if it was solid before.
        i->SetFlag(INSTANCE_FLAG_BBOX_DIRTY, true);
        CollisionTree_MarkDirty(i);
        return true;
    }
    i->SetSolid(false);
    // An instance without an object counts as having no interest in collisions.
    bool interest =
        i->object && i->object->HasFlag(OBJECT_COLLISIONS | OBJECT_COLLISION_INTEREST);
    // Losing solidity alone does not take the instance out of the tree: it stays if its object
    // takes part in collisions or if all objects collide. Removing it then would hide it from
    // collision tests that still need it.
    if (!interest && !g_CollisionTree.allObjectsCollide) CollisionTree_RemoveInstance(i);
    return true;
}

bool GV_SpriteIndex(VVObjectBase* self, int32_t, RValue* out) {
    CInstance* i = InstanceBuiltin_Self(self);
    if (!i) return false;
    InstanceBuiltin_Ref(out, INSTANCE_REF_SPRITE, i->sprite_index);
    return true;
}

bool SV_SpriteIndex(VVObjectBase* self, int32_t, const RValue* value) {
    CInstance* i = InstanceBuiltin_Self(self);
    if (!i) return false;
    // Goes through the instance's setter and not the field, so whatever SetSpriteIndex keeps in
    // step is not bypassed. SV_MaskIndex does the same for the mask.
    i->SetSpriteIndex(BuiltinSet_Handle(value, INSTANCE_REF_SPRITE));
    return true;
}

bool GV_MaskIndex(VVObjectBase* self, int32_t, RValue* out) {
    CInstance* i = InstanceBuiltin_Self(self);
    if (!i) return false;
    InstanceBuiltin_Ref(out, INSTANCE_REF_SPRITE, i->mask_index);
    return true;
}

bool SV_MaskIndex(VVObjectBase* self, int32_t, const RValue* value) {
    CInstance* i = InstanceBuiltin_Self(self);
    if (!i) return false;
    i->SetMaskIndex(BuiltinSet_Handle(value, INSTANCE_REF_SPRITE));
    return true;
}

bool GV_ImageIndex(VVObjectBase* self, int32_t, RValue* out) {
    CInstance* i = InstanceBuiltin_Self(self);
    if (!i) return false;
    // Uses the accessor and not the raw image_index field, since an instance also carries
    // pendingFrames; both setters below reset the two together.
    InstanceBuiltin_Real(out, i->GetImageIndex());
    return true;
}

bool SV_ImageIndex(VVObjectBase* self, int32_t, const RValue* value) {
    CInstance* i = InstanceBuiltin_Self(self);
    if (!i) return false;
    i->image_index = SetterFloat(value);
    // Frames still pending from before the write must not carry over to the index just set.
    i->pendingFrames = 0.0f;
    return true;
}

bool GV_ImageSingle(VVObjectBase* self, int32_t, RValue* out) {
    CInstance* i = InstanceBuiltin_Self(self);
    if (!i) return false;
    // A moving animation reads as -1; only with image_speed at exactly 0 does the current frame
    // come back.
    InstanceBuiltin_Real(out, i->image_speed != 0.0f ? -1.0 : i->GetImageIndex());
    return true;
}

bool SV_ImageSingle(VVObjectBase* self, int32_t, const RValue* value) {
    CInstance* i = InstanceBuiltin_Self(self);
    if (!i) return false;
    double number = BuiltinSet_Real(value);
    // A negative number restarts the animation at speed 1 and leaves the frame alone. Zero is a
    // real frame: writing 0 shows frame 0 and stops there, and writing 3 makes the next read give
    // 3.
    if (number < 0.0) {
        i->image_speed = 1.0f;
        return true;
    }
    i->image_index = static_cast<float>(number);
    i->pendingFrames = 0.0f;
    i->image_speed = 0.0f;
    return true;
}

bool GV_ImageNumber(VVObjectBase* self, int32_t, RValue* out) {
    CInstance* i = InstanceBuiltin_Self(self);
    if (!i) return false;
    InstanceBuiltin_Real(out, i->GetImageNumber());
    return true;
}

// The sprite's size or origin times the scale; 0 without a sprite.
template <int32_t CSprite::*Measure, InstanceFloatField Scale>
bool GetSpriteMeasure(VVObjectBase* self, int32_t, RValue* out) {
    CInstance* i = InstanceBuiltin_Self(self);
    if (!i) return false;
    CSprite* s = Sprite_Get(i->sprite_index);
    // The product is computed in float and then widened. The sign of the scale is kept: a width of
    // 32 at scale -1.5 reads as -48. The origins are scaled in the same way.
    InstanceBuiltin_Real(out, s ? static_cast<double>(static_cast<float>(s->*Measure) * i->*Scale) : 0.0);
    return true;
}

bool SV_ImageAlpha(VVObjectBase* self, int32_t, const RValue* value) {
    CInstance* i = InstanceBuiltin_Self(self);
    if (!i) return false;
    i->image_alpha = SetterFloat(value);
    // Must follow the write, so that the update sees the new alpha. The blend setter keeps the
    // same order.
    i->UpdateIdentityTransform();
    return true;
}

bool GV_ImageBlend(VVObjectBase* self, int32_t, RValue* out) {
    CInstance* i = InstanceBuiltin_Self(self);
    if (!i) return false;
    InstanceBuiltin_Real(out, i->image_blend);
    return true;
}

bool SV_ImageBlend(VVObjectBase* self, int32_t, const RValue* value) {
    CInstance* i = InstanceBuiltin_Self(self);
    if (!i) return false;
    // The value is passed as a one-element argument array, and the cast is needed because
    // Arg_GetUInt32 takes a pointer that is not const. The colour is kept as an unsigned 32-bit
    // number.
    i->image_blend = Arg_GetUInt32(const_cast<RValue*>(value), 0);
    i->UpdateIdentityTransform();
    return true;
}

bool SV_ImageSpeed(VVObjectBase* self, int32_t, const RValue* value) {
    CInstance* i = InstanceBuiltin_Self(self);
    if (!i) return false;
    // Only the speed changes; the frame and pendingFrames stay as they are, unlike with
    // image_single.
    i->image_speed = SetterFloat(value);
    return true;
}

// A changed depth joins the depth-change list once; it is applied after the event stage.
bool SV_Depth(VVObjectBase* self, int32_t, const RValue* value) {
    CInstance* i = InstanceBuiltin_Self(self);
    if (!i) return false;
    float depth = SetterFloat(value);
    // Compared after narrowing: a script's 0.1 as a double would differ from the stored float each
    // time, and an unchanged depth would be queued on every write.
    if (depth == i->depth) return true;
    i->depth = depth;
    // The field already holds the new depth, so scripts read it back at once; only the follow-up
    // work waits. Several changes before the list is handled leave one entry, and the last depth
    // counts.
    Run_DepthChangeList().AddOnce(i);
    return true;
}

bool GV_Layer(VVObjectBase* self, int32_t, RValue* out) {
    CInstance* i = InstanceBuiltin_Self(self);
    if (!i) return false;
    // The lookup is made only for an instance that is on a layer, as the stored id may name a
    // layer it was not added to.
    CLayer* layer = i->IsOnLayer() ? Layer_Find(Run_CurrentRoom, i->layer) : nullptr;
    // The result is -1 in three cases: the instance is on no layer, the id is not found in the
    // room, or the layer is a dynamic one.
    InstanceBuiltin_Ref(out, INSTANCE_REF_LAYER, layer && !layer->dynamic ? i->layer : -1);
    return true;
}

bool SV_Layer(VVObjectBase* self, int32_t, const RValue* value) {
    CInstance* i = InstanceBuiltin_Self(self);
    if (!i) return false;
    int32_t id = BuiltinSet_Handle(value, INSTANCE_REF_LAYER);
    // Removal comes before the new id is stored. The call gets no layer id, so i->layer must still
    // name the old layer at this point.
    Layer_RemoveInstance(Run_CurrentRoom, i);
    i->layer = id;
    // With an unknown id the instance has left its old layer and joins no other, though the field
    // keeps the id it was given.
    if (CLayer* layer = Layer_Find(Run_CurrentRoom, id))
        Layer_AddInstanceToLayer(Run_CurrentRoom, layer, i);
    return true;
}

// Any element outside 0 to 11, negative included, is alarm 0.
int32_t AlarmIndex(int32_t arrayIndex) {
    return arrayIndex >= 0 && arrayIndex < INSTANCE_ALARM_COUNT ? arrayIndex : 0;
}

bool GV_Alarm(VVObjectBase* self, int32_t arrayIndex, RValue* out) {
    CInstance* i = InstanceBuiltin_Self(self);
    if (!i) return false;
    InstanceBuiltin_Real(out, i->GetAlarm(AlarmIndex(arrayIndex)));
    return true;
}

bool SV_Alarm(VVObjectBase* self, int32_t arrayIndex, const RValue* value) {
    CInstance* i = InstanceBuiltin_Self(self);
    if (!i) return false;
    // The fraction is cut off and not rounded, so 2.9 sets the alarm to 2.
    i->SetAlarm(AlarmIndex(arrayIndex), BuiltinSet_IntTruncated(value));
    return true;
}

// Rows without a setter hold derived values: the frame count and the scaled sprite size and
// origin. The boolean rows do not share one test, so moving a flag to another setter template
// changes which numbers count as true.
constexpr InstanceBuiltinRow kRows[] = {
    {"alarm", GV_Alarm, SV_Alarm},
    {"solid", GetFlag<INSTANCE_FLAG_SOLID>, SV_Solid},
    {"visible", GetFlag<INSTANCE_FLAG_VISIBLE>, SetFlagFloatB1<INSTANCE_FLAG_VISIBLE>},
    {"persistent", GetFlag<INSTANCE_FLAG_PERSISTENT>, SetFlagFloatB1<INSTANCE_FLAG_PERSISTENT>},
    {"timeline_running", GetFlag<INSTANCE_FLAG_TIMELINE_RUNNING>,
     SetFlag<INSTANCE_FLAG_TIMELINE_RUNNING, BOOL_TEST_B2>},
    {"timeline_loop", GetFlag<INSTANCE_FLAG_TIMELINE_LOOP>,
     SetFlag<INSTANCE_FLAG_TIMELINE_LOOP, BOOL_TEST_B2>},
    {"drawn_by_sequence", GetFlag<INSTANCE_FLAG_CONSTRUCTED>,
     SetFlag<INSTANCE_FLAG_CONSTRUCTED, BOOL_TEST_B5>},
    {"depth", GetField<&CInstance::depth>, SV_Depth},
    {"sprite_index", GV_SpriteIndex, SV_SpriteIndex},
    {"image_index", GV_ImageIndex, SV_ImageIndex},
    {"image_single", GV_ImageSingle, SV_ImageSingle},
    {"image_number", GV_ImageNumber, nullptr},
    {"sprite_width", GetSpriteMeasure<&CSprite::width, &CInstance::image_xscale>, nullptr},
    {"sprite_height", GetSpriteMeasure<&CSprite::height, &CInstance::image_yscale>, nullptr},
    {"sprite_xoffset", GetSpriteMeasure<&CSprite::xOrigin, &CInstance::image_xscale>, nullptr},
    {"sprite_yoffset", GetSpriteMeasure<&CSprite::yOrigin, &CInstance::image_yscale>, nullptr},
    {"image_xscale", GetField<&CInstance::image_xscale>, SetThrough<&CInstance::SetImageXScale>},
    {"image_yscale", GetField<&CInstance::image_yscale>, SetThrough<&CInstance::SetImageYScale>},
    {"image_angle", GetField<&CInstance::image_angle>, SetThrough<&CInstance::SetImageAngle>},
    {"image_alpha", GetField<&CInstance::image_alpha>, SV_ImageAlpha},
    {"image_blend", GV_ImageBlend, SV_ImageBlend},
    {"image_speed", GetField<&CInstance::image_speed>, SV_ImageSpeed},
    {"mask_index", GV_MaskIndex, SV_MaskIndex},
    {"layer", GV_Layer, SV_Layer},
};

} // namespace

// kRows has static storage, so the pointer kept here stays valid for the whole run.
const InstanceBuiltinGroup g_InstanceDrawingRows{kRows, sizeof kRows / sizeof kRows[0]};
