// The skeleton built-ins: animations on tracks, frames and positions, skins, attachments,
// bones, slots and their colours, bounds, the sprite's name lists, and posed draws.
#include "runner/sequence/skeleton_builtins.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/array_result.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/errors/error.h"
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_builtins.h"
#include "runner/core/instances/instance_id_map.h"
#include "runner/core/system/console.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/rvalue_kind_name.h"
#include "runner/data/ds/ds_list_api.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/sequence/skeleton_instance.h"
#include "runner/sequence/skeleton_skin.h"
#include "runner/sequence/skeleton_sprite.h"

namespace {

using A = RValue*;

// Gives each handler the same parameter names, which the bodies rely on: result, self, argc and a.
// The second object pointer stays unnamed because no handler reads it, and the unused marks let a
// body ignore the rest. The macro is undefined again after the last handler.
#define HANDLER(name)                                                                              \
    void name(RValue* result, [[maybe_unused]] VVObjectBase* self, VVObjectBase*,                  \
              [[maybe_unused]] int32_t argc, [[maybe_unused]] A a)

// A checked downcast: static_cast tests nothing itself, so the kind comparison is what makes the
// cast valid. A null object or one of another kind gives null.
CInstance* AsInstance(VVObjectBase* self) {
    return self && self->kind == OBJECT_KIND_INSTANCE ? static_cast<CInstance*>(self) : nullptr;
}

// The calling instance's record; null (after the context check) when it has none.
CSkeletonInstance* Record(VVObjectBase* self) {
    // This check has to come before the cast below. Callers get the same null whether the check
    // failed or the instance has no record, so they keep the default result they stored
    // beforehand.
    if (!Builtin_RequireInstance(self)) return nullptr;
    return static_cast<CInstance*>(self)->GetSkeletonAnimation();
}

// The record brought up to the instance's image index, position, scale and angle.
CSkeletonInstance* Posed(VVObjectBase* self) {
    // For the queries whose answer depends on where playback stands now: the frame, the position
    // and whether an animation has finished. Handlers that only set something, or look something
    // up by name, use Record and leave the pose alone.
    CSkeletonInstance* k = Record(self);
    if (k) k->UpdateForInstance(static_cast<CInstance*>(self));
    return k;
}

// The text goes over as a C string, so it would end at an embedded zero character. Handlers store
// an empty string first and replace it only when there is a record.
void SetText(RValue* result, const std::string& text) {
    RValue_SetString(result, text.c_str());
}

const char* S(A a, int32_t i) {
    return Arg_GetString(a, i);
}

// Reads argument 0 as a sprite reference checked with Sprite_Exists. Callers still test the
// returned pointer for null.
CSprite* SpriteArg(A a) {
    return Sprite_Get(
        Arg_GetHandleValidated(a, 0, INSTANCE_REF_SPRITE, Sprite_Exists, false, false));
}

// The skeleton of a sprite argument; the error names the built-in when it has none.
CSkeletonSprite* SkeletonArg(A a, const char* error) {
    CSprite* s = SpriteArg(a);
    // The order matters: the sprite pointer is tested before it is used, and a sprite that is no
    // skeleton is refused before its data pointer is handed out.
    if (!s || !s->IsSkeleton() || !s->skeletonData) {
        Error_Report("%s", error);
        return nullptr;
    }
    return s->skeletonData;
}

// The result is 0 only when there is no record; it is 1 even when SetAnimation returns false. In
// that case both the instance's image index and track 0 of the record go back to frame 0, so that
// the two stay in step.
HANDLER(skeleton_animation_set) {
    Result_SetReal(result, 0);
    CSkeletonInstance* k = Record(self);
    if (!k) return;
    // The loop flag is optional and defaults to true. Testing argc first keeps a[1] from being
    // read when it was not passed.
    const bool loop = argc < 2 || Arg_GetBool(a, 1);
    CInstance* i = AsInstance(self);
    if (!k->SetAnimation(S(a, 0), loop, i)) {
        i->image_index = 0;
        k->SetFrame(0, 0);
    }
    Result_SetReal(result, 1);
}

// The same steps as skeleton_animation_set for a chosen track, but with -1 as the result when
// there is no record.
HANDLER(skeleton_animation_set_ext) {
    Result_SetReal(result, -1);
    CSkeletonInstance* k = Record(self);
    if (!k) return;
    const int32_t track = Arg_GetInt32(a, 1);
    const bool loop = argc < 3 || Arg_GetBool(a, 2);
    CInstance* i = AsInstance(self);
    // SetAnimationExt stands first in the condition so that it runs for every track. The rewind is
    // for track 0 alone, so a failure on track 2, say, leaves the instance's image index as it
    // was.
    if (!k->SetAnimationExt(S(a, 0), track, loop, i) && track == 0) {
        i->image_index = 0;
        k->SetFrame(0, 0);
    }
    Result_SetReal(result, 1);
}

// Serves two table rows: with no argument it reads track 0, with one it reads the track given.
HANDLER(skeleton_animation_get) {
    SetText(result, "");
    CSkeletonInstance* k = Record(self);
    if (k) SetText(result, k->GetAnimationName(argc > 0 ? Arg_GetInt32(a, 0) : 0));
}

HANDLER(skeleton_animation_clear) {
    Result_SetReal(result, 0);
    CSkeletonInstance* k = Record(self);
    if (!k) return;
    // Both trailing arguments are optional and default to false and 0. The result stays 0 whether
    // or not a track was cleared.
    k->ClearTrack(Arg_GetInt32(a, 0), argc > 1 && Arg_GetBool(a, 1),
                  argc > 2 ? Arg_GetFloat(a, 2) : 0.0f);
}

HANDLER(skeleton_animation_mix) {
    Result_SetReal(result, -1);
    CSkeletonInstance* k = Record(self);
    if (!k) return;
    k->SetMix(S(a, 0), S(a, 1), Arg_GetFloat(a, 2));
    Result_SetReal(result, 1);
}

// Goes through Posed, so the frame reported matches the instance's current image index and not the
// last time the record was updated. Without a record the result is -1.
HANDLER(skeleton_animation_get_frame) {
    Result_SetReal(result, -1);
    if (CSkeletonInstance* k = Posed(self)) Result_SetReal(result, k->GetFrame(Arg_GetInt32(a, 0)));
}

// The result is 0 in every case, so a script cannot tell from it whether there was a record to
// change.
HANDLER(skeleton_animation_set_frame) {
    Result_SetReal(result, 0);
    if (CSkeletonInstance* k = Record(self)) k->SetFrame(Arg_GetInt32(a, 0), Arg_GetFloat(a, 1));
}

HANDLER(skeleton_animation_get_position) {
    Result_SetReal(result, -1);
    CSkeletonInstance* k = Posed(self);
    if (!k) return;
    const int32_t track = Arg_GetInt32(a, 0);
    CInstance* i = static_cast<CInstance*>(self);
    // The frame count and the current frame are both cut to whole numbers before the division:
    // with 40 frames and a current frame of 10.7, the position is 10 / 40 = 0.25. A count of 0
    // skips the division and leaves -1.
    const int32_t n = int32_t(k->GetAnimationFramesOf(Sprite_Get(i->sprite_index), track));
    const int32_t f = int32_t(k->GetFrame(track));
    if (n != 0) Result_SetReal(result, std::clamp(double(f) / n, 0.0, 1.0));
}

HANDLER(skeleton_animation_set_position) {
    Result_SetReal(result, 0);
    CSkeletonInstance* k = Record(self);
    if (!k) return;
    const int32_t track = Arg_GetInt32(a, 0);
    const double position = Arg_GetReal(a, 1);
    // Keeps only the fractional part, so positions wrap around: 2.25 becomes 0.25, and -0.25
    // becomes 0.75 after the step below. A position of exactly 1 becomes 0, the first frame.
    double p = position - std::trunc(position);
    if (p < 0) p += 1;
    CInstance* i = static_cast<CInstance*>(self);
    const int32_t n = int32_t(k->GetAnimationFramesOf(Sprite_Get(i->sprite_index), track));
    // With 40 frames, 0.25 gives frame 10. The upper limit is needed because a tiny negative
    // fraction plus 1 can round to exactly 1, which would give frame 40, one past the last. With
    // no frames the limits would be 0 and -1, which std::clamp does not allow, hence the test.
    if (n != 0) k->SetFrame(track, float(std::clamp(int32_t(n * p), 0, n - 1)));
}

// False also stands for having no record, so it does not prove that an animation is still running.
HANDLER(skeleton_animation_is_finished) {
    Result_SetBool(result, false);
    if (CSkeletonInstance* k = Posed(self))
        Result_SetBool(result, k->IsAnimationFinished(Arg_GetInt32(a, 0)));
}

HANDLER(skeleton_animation_is_looping) {
    Result_SetBool(result, false);
    if (CSkeletonInstance* k = Record(self))
        Result_SetBool(result, k->IsLooping(Arg_GetInt32(a, 0)));
}

HANDLER(skeleton_animation_get_duration) {
    Result_SetReal(result, 0);
    if (CSkeletonInstance* k = Record(self))
        Result_SetReal(result, k->GetAnimationDuration(S(a, 0)));
}

HANDLER(skeleton_animation_get_frames) {
    Result_SetReal(result, 0);
    if (CSkeletonInstance* k = Record(self))
        Result_SetReal(result, k->GetAnimationFramesByName(S(a, 0)));
}

HANDLER(skeleton_animation_get_event_frames) {
    std::vector<double> frames;
    CSkeletonInstance* k = Record(self);
    // A missing record and a failed look-up both give an array holding the single value -1, so the
    // script gets an array in either case and can test its first element.
    if (!k || !k->GetEventFrames(S(a, 0), S(a, 1), &frames)) frames = {-1};
    RValueArray* array = ArrayResult_Make(result, int32_t(frames.size()));
    for (size_t f = 0; f < frames.size(); ++f) {
        RValue v{};
        v.kind = VALUE_REAL;
        v.val = frames[f];
        ArrayResult_Store(array, int32_t(f), &v);
    }
}

HANDLER(skeleton_skin_set) {
    Result_SetReal(result, -1);
    CSkeletonInstance* k = Record(self);
    if (!k) return;
    // The value is tried as a skin object first, and only when that gives null is it read as a
    // skin name. An object therefore never reaches the string conversion below.
    if (CSkeletonSkin* skin = argc > 0 ? SkeletonSkin_FromValue(&a[0]) : nullptr) {
        k->SetSkin(skin);
        return;
    }
    k->SetSkinByName(S(a, 0));
    Result_SetReal(result, 1);
}

HANDLER(skeleton_skin_create) {
    CSkeletonInstance* k = Record(self);
    if (!k) return;
    const char* name = S(a, 0);
    std::vector<std::string> skins;
    const RValue* list = argc > 1 ? &a[1] : nullptr;
    // The list is checked before anything is created, so a wrong second argument leaves the record
    // without a new skin. The null test lets the message say "undefined" when the argument was not
    // passed at all.
    if (!list || list->Kind() != VALUE_ARRAY) {
        Error_Report("skeleton_skin_create argument 2 incorrect type (%s) expecting an Array",
                     list ? RValue_KindName(list) : "undefined");
        return;
    }
    RValueArray* array = list->pRefArray;
    // An array value with a null array pointer counts as empty, and the skin is then made from an
    // empty list of names.
    for (int32_t i = 0; array && i < array->Length(); ++i) {
        const RValue* item = array->Item(i);
        if (item->Kind() != VALUE_STRING) {
            Error_Report("skeleton_skin_create argument 2 [array element %d] incorrect type (%s) "
                         "expecting a String",
                         i, RValue_KindName(item));
            // One bad element does not stop the rest: for ["a", 5, "b"] the error names element 1,
            // and the skin is made from "a" and "b".
            continue;
        }
        skins.emplace_back(RValue_GetText(item));
    }
    CSkeletonSkin* skin = k->CreateSkin(name, skins);
    // Whatever the result slot held is released before its fields are overwritten; afterwards its
    // pointer would be lost. The kind is set along with the pointer, since it tells readers which
    // member of the value to use.
    RValue_Free(result);
    result->pObj = skin;
    result->flags = 0;
    result->kind = VALUE_OBJECT;
}

HANDLER(skeleton_skin_get) {
    SetText(result, "");
    if (CSkeletonInstance* k = Record(self)) SetText(result, k->GetSkinName());
}

HANDLER(skeleton_attachment_get) {
    SetText(result, "");
    if (CSkeletonInstance* k = Record(self)) SetText(result, k->GetSlotAttachmentName(S(a, 0)));
}

// An attachment from a frame of a bitmap sprite: (name, sprite, frame, x origin, y origin,
// xscale, yscale, angle[, colour, alpha]).
void CreateAttachment(RValue* result, VVObjectBase* self, A a, bool coloured, bool replace) {
    // Shared by the create and replace built-ins. The result becomes 1 only at the very end, so
    // each early return leaves -1.
    Result_SetReal(result, -1);
    CSkeletonInstance* k = Record(self);
    if (!k) return;
    const std::string name = S(a, 0);
    CSprite* s =
        Sprite_Get(Arg_GetHandleValidated(a, 1, INSTANCE_REF_SPRITE, Sprite_Exists, false, false));
    const int32_t frame = Arg_GetInt32(a, 2);
    if (!s || frame < 0) return;
    // A sprite of another kind is refused with a console message, not a raised error, and the
    // script runs on with -1 as its result.
    if (s->kind != SPRITE_KIND_BITMAP) {
        RunnerConsole->Output(
            "ERROR: Sprite '%s' is not valid for use as an attachment (must be a bitmap)\n",
            s->name ? s->name : "");
        return;
    }
    // Arguments 8 and 9 exist only for the coloured built-ins, which are registered with ten
    // arguments; the plain ones have eight, so reading them there would go past the end. The plain
    // forms pass a colour with all bits set and an alpha of 1.
    const uint32_t colour = coloured ? uint32_t(Arg_GetInt32(a, 8)) : 0xFFFFFFFFu;
    const float alpha = coloured ? Arg_GetFloat(a, 9) : 1.0f;
    k->CreateAttachmentFromSprite(name.c_str(), s, frame, Arg_GetFloat(a, 3), Arg_GetFloat(a, 4),
                                  Arg_GetFloat(a, 5), Arg_GetFloat(a, 6), Arg_GetFloat(a, 7),
                                  colour, alpha, replace);
    Result_SetReal(result, 1);
}

// This handler and the next three differ only in two flags: whether a colour and alpha are read,
// and whether the replace flag is passed on.
HANDLER(skeleton_attachment_create) {
    CreateAttachment(result, self, a, false, false);
}
HANDLER(skeleton_attachment_create_colour) {
    CreateAttachment(result, self, a, true, false);
}
HANDLER(skeleton_attachment_replace) {
    CreateAttachment(result, self, a, false, true);
}
HANDLER(skeleton_attachment_replace_colour) {
    CreateAttachment(result, self, a, true, true);
}

// The result is undefined whether or not the attachment existed; a name that is not found only
// leads to a console message.
HANDLER(skeleton_attachment_destroy) {
    Result_SetUndefined(result);
    CSkeletonInstance* k = Record(self);
    if (!k) return;
    const std::string name = S(a, 0);
    if (!k->DestroyCustomAttachment(name.c_str()))
        RunnerConsole->Output(
            "skeleton_attachment_destroy: Attempted to destroy non-existant attachment '%s'\n",
            name.c_str());
}

// The kind decides which member of the value may be read, so each number kind has its own
// comparison. Strings, references and all other kinds give false. The match is exact: -1.5 does
// not count.
bool IsMinusOne(const RValue& v) {
    switch (v.Kind()) {
    case VALUE_REAL:
        return v.val == -1;
    case VALUE_INT32:
        return v.v32 == -1;
    case VALUE_INT64:
        return v.v64 == -1;
    default:
        return false;
    }
}

HANDLER(skeleton_attachment_set) {
    Result_SetReal(result, -1);
    CSkeletonInstance* k = Record(self);
    if (!k) return;
    const std::string slot = S(a, 0);
    // The tests run from the most specific meaning to the least: a string is an attachment name,
    // -1 passes a null name to the slot, and anything else is taken as a sprite. The -1 test has
    // to come before the sprite branch, or -1 would be checked there as a sprite handle.
    if (a[1].Kind() == VALUE_STRING) {
        const std::string name = S(a, 1);
        k->SetAttachment(slot.c_str(), name.c_str());
    } else if (IsMinusOne(a[1])) {
        k->SetAttachment(slot.c_str(), nullptr);
    } else {
        // A sprite: the attachment of its name, made from its first frame when missing.
        CSprite* s = Sprite_Get(
            Arg_GetHandleValidated(a, 1, INSTANCE_REF_SPRITE, Sprite_Exists, false, false));
        if (!s || !s->name) return;
        // Looks the attachment up first, so setting the same sprite again reuses the one already
        // made. A new one takes the sprite's own origin, a scale of 1 and an angle of 0.
        if (!k->FindCustom(s->name))
            k->CreateAttachmentFromSprite(s->name, s, 0, float(s->xOrigin), float(s->yOrigin), 1, 1,
                                          0, 0xFFFFFFFFu, 1.0f, false);
        k->SetAttachment(slot.c_str(), s->name);
    }
    Result_SetReal(result, 1);
}

HANDLER(skeleton_attachment_exists) {
    Result_SetBool(result, false);
    CSkeletonInstance* k = Record(self);
    if (!k || !k->skeleton) return;
    const std::string name = S(a, 0);
    // FindAttachment works for one slot at a time, so the slots are tried in turn until one knows
    // the name. A skeleton without slots gives false.
    for (const CSkelSlot& slot : k->skeleton->slots)
        if (k->FindAttachment(slot.data->name.c_str(), name.c_str())) {
            Result_SetBool(result, true);
            return;
        }
}

// This and the three bone handlers after it have three results: -1 without a record, 0 when the
// record's method fails and 1 when it succeeds. The two state handlers also pass the calling
// instance to the record.
HANDLER(skeleton_bone_data_get) {
    Result_SetReal(result, -1);
    if (CSkeletonInstance* k = Record(self))
        Result_SetReal(result, k->GetBoneData(S(a, 0), Arg_GetInt32(a, 1)) ? 1 : 0);
}

HANDLER(skeleton_bone_data_set) {
    Result_SetReal(result, -1);
    if (CSkeletonInstance* k = Record(self))
        Result_SetReal(result, k->SetBoneData(S(a, 0), Arg_GetInt32(a, 1)) ? 1 : 0);
}

HANDLER(skeleton_bone_state_get) {
    Result_SetReal(result, -1);
    if (CSkeletonInstance* k = Record(self))
        Result_SetReal(result,
                       k->GetBoneState(AsInstance(self), S(a, 0), Arg_GetInt32(a, 1)) ? 1 : 0);
}

HANDLER(skeleton_bone_state_set) {
    Result_SetReal(result, -1);
    if (CSkeletonInstance* k = Record(self))
        Result_SetReal(result,
                       k->SetBoneState(AsInstance(self), S(a, 0), Arg_GetInt32(a, 1)) ? 1 : 0);
}

HANDLER(skeleton_slot_colour_get) {
    Result_SetReal(result, -1);
    if (CSkeletonInstance* k = Record(self)) Result_SetReal(result, k->GetSlotColour(S(a, 0)));
}

// Sets colour and alpha in one call, as two separate steps on the same slot. The result is 1 once
// there is a record, and it does not say whether a slot of that name was found.
HANDLER(skeleton_slot_colour_set) {
    Result_SetReal(result, -1);
    CSkeletonInstance* k = Record(self);
    if (!k) return;
    const std::string slot = S(a, 0);
    k->SetSlotColour(slot.c_str(), uint32_t(Arg_GetInt32(a, 1)));
    k->SetSlotAlpha(slot.c_str(), Arg_GetFloat(a, 2));
    Result_SetReal(result, 1);
}

HANDLER(skeleton_slot_alpha_get) {
    Result_SetReal(result, -1);
    if (CSkeletonInstance* k = Record(self)) Result_SetReal(result, k->GetSlotAlpha(S(a, 0)));
}

HANDLER(skeleton_slot_data_instance) {
    Result_SetReal(result, -1);
    // A caller that is not an instance leaves here quietly with -1, before the list is looked up
    // and before Record makes its own context check.
    if (!AsInstance(self)) return;
    CDS_List* list = DsList_GetChecked(Arg_GetInt32(a, 0));
    CSkeletonInstance* k = Record(self);
    if (!list || !k) return;
    k->GetSlotDataInstance(list);
    Result_SetReal(result, 1);
}

HANDLER(skeleton_collision_draw_set) {
    Result_SetReal(result, -1);
    CSkeletonInstance* k = Record(self);
    if (!k) return;
    k->drawCollision = Arg_GetBool(a, 0);
    Result_SetReal(result, 1);
}

HANDLER(skeleton_get_minmax) {
    float box[4] = {0, 0, 0, 0};
    CSkeletonInstance* k = Record(self);
    // The box is zeroed again on failure because GetMinMax may already have written part of it.
    // The script therefore gets four elements in all cases, all zero when there is no record or no
    // box.
    if (k && !k->GetMinMax(box)) box[0] = box[1] = box[2] = box[3] = 0;
    RValueArray* array = ArrayResult_Make(result, 4);
    for (int32_t i = 0; i < 4; ++i) {
        RValue v{};
        v.kind = VALUE_REAL;
        v.val = box[i];
        ArrayResult_Store(array, i, &v);
    }
}

HANDLER(skeleton_get_num_bounds) {
    Result_SetReal(result, 0);
    if (CSkeletonInstance* k = Record(self)) Result_SetReal(result, k->GetNumBounds());
}

// The array holds the number of points, then the name, then the coordinates one after another. A
// box with four corners has 8 floats, so the array has 10 elements and the first is 4. On failure
// the vertices are cleared, which gives a count of 0 and no coordinates.
HANDLER(skeleton_get_bounds) {
    std::string name;
    std::vector<float> vertices;
    CSkeletonInstance* k = Record(self);
    if (!k || !k->GetBounds(Arg_GetInt32(a, 0), &name, &vertices)) vertices.clear();
    RValueArray* array = ArrayResult_Make(result, 2 + int32_t(vertices.size()));
    RValue v{};
    v.kind = VALUE_REAL;
    v.val = double(vertices.size() / 2);
    ArrayResult_Store(array, 0, &v);
    RValue text{};
    RValue_InitString(&text, name.c_str());
    ArrayResult_Store(array, 1, &text);
    // The local value holds a string of its own, which is released here once it has been stored.
    // The real value v needs no such step and is reused for the coordinates, as its kind does not
    // change.
    RValue_Free(&text);
    for (size_t i = 0; i < vertices.size(); ++i) {
        v.val = vertices[i];
        ArrayResult_Store(array, 2 + int32_t(i), &v);
    }
}

HANDLER(skeleton_find_slot) {
    Result_SetUndefined(result);
    if (!Builtin_RequireInstance(self)) return;
    CDS_List* list = DsList_GetChecked(Arg_GetInt32(a, 2));
    CInstance* i = static_cast<CInstance*>(self);
    CSprite* s = Sprite_Get(i->sprite_index);
    CSkeletonInstance* k = s ? i->GetSkeletonAnimation() : nullptr;
    if (!list || !k) return;
    float frame = i->GetImageIndex();
    const float n = k->GetAnimationFramesOf(s, 0);
    // Brings the frame into the range from 0 up to n. With n = 10, a frame of -3 gives -3, then 7,
    // and stays 7; a frame of 12 gives 2, then 12, and the outer fmod brings it back to 2. The
    // test for n > 0 keeps fmod from a zero divisor, which would give NaN.
    if (n > 0 && (frame < 0 || frame >= n)) frame = std::fmod(std::fmod(frame, n) + n, n);
    // The pose has to be set before the search below, so that the point is tested against the
    // skeleton as the instance stands now: its place, scale, angle and wrapped frame.
    k->Pose(frame, i->x, i->y, i->image_xscale, i->image_yscale, i->image_angle, nullptr, s);
    k->FindSlotsAtPoint(Arg_GetFloat(a, 0), Arg_GetFloat(a, 1), list);
}

// The sprite's names through one of the list queries.
template <void (CSkeletonSprite::*List)(CDS_List*) const>
bool ListNames(RValue* result, A a, const char* error) {
    // The result is set to -1 here and not changed again. The return value tells the caller
    // whether the query ran, so that a handler can then store a result of its own. The list query
    // is a template argument, so each built-in names its own.
    Result_SetReal(result, -1);
    CSkeletonSprite* k = SkeletonArg(a, error);
    if (!k) return false;
    CDS_List* list = DsList_GetChecked(Arg_GetInt32(a, 1));
    if (!list) return false;
    (k->*List)(list);
    return true;
}

HANDLER(skeleton_animation_list) {
    ListNames<&CSkeletonSprite::ListAnimations>(
        result, a, "skeleton_animation_list: Sprite is not a Skeleton");
}
HANDLER(skeleton_skin_list) {
    ListNames<&CSkeletonSprite::ListSkins>(result, a,
                                           "skeleton_skin_list: Sprite is not a Skeleton");
}
HANDLER(skeleton_bone_list) {
    ListNames<&CSkeletonSprite::ListBones>(result, a,
                                           "skeleton_bone_list: Sprite is not a Skeleton");
}
HANDLER(skeleton_slot_list) {
    ListNames<&CSkeletonSprite::ListSlots>(result, a,
                                           "skeleton_slot_list: Sprite is not a Skeleton");
}
// The one list handler that uses the return value of ListNames: it turns the result into 1 when
// the data was written to the list.
HANDLER(skeleton_slot_data) {
    if (ListNames<&CSkeletonSprite::GetSlotData>(result, a,
                                                 "skeleton_slot_map: Sprite is not a Skeleton"))
        Result_SetReal(result, 1);
}

// The sprite of argument 0 when it is a readable skeleton sprite.
CSprite* DrawnSprite(A a) {
    // Unlike SkeletonArg, this raises no error of its own for a sprite that is no skeleton, so the
    // draw built-ins just draw nothing. IsValid comes last because it needs a data pointer that is
    // not null.
    CSprite* s = SpriteArg(a);
    return s && s->IsSkeleton() && s->skeletonData && s->skeletonData->IsValid() ? s : nullptr;
}

// A name argument; an empty text means none.
const char* Name(A a, int32_t i, std::string* keep) {
    *keep = S(a, i);
    // The returned pointer points into keep, so that string has to outlive the draw call. Each
    // name also needs its own string: sharing one would let the second name overwrite the first.
    return keep->empty() ? nullptr : keep->c_str();
}

HANDLER(draw_skeleton) {
    Result_SetReal(result, -1);
    CSprite* s = DrawnSprite(a);
    if (!s) return;
    std::string animation, skin;
    CInstance* i = AsInstance(self);
    // The calling instance is passed on only when its own sprite is the one being drawn. If it
    // draws some other skeleton sprite, null goes in its place.
    if (i && i->sprite_index != s->index) i = nullptr;
    s->skeletonData->Draw(Name(a, 1, &animation), Name(a, 2, &skin), Arg_GetFloat(a, 3),
                          Arg_GetFloat(a, 4), Arg_GetFloat(a, 5), Arg_GetFloat(a, 6),
                          Arg_GetFloat(a, 7), Arg_GetFloat(a, 8), uint32_t(Arg_GetInt32(a, 9)),
                          Arg_GetFloat(a, 10), i, s);
}

// Takes the same arguments as draw_skeleton, but passes neither an instance nor the sprite, so who
// calls it makes no difference here.
HANDLER(draw_skeleton_time) {
    Result_SetReal(result, -1);
    CSprite* s = DrawnSprite(a);
    if (!s) return;
    std::string animation, skin;
    s->skeletonData->DrawTime(Name(a, 1, &animation), Name(a, 2, &skin), Arg_GetFloat(a, 3),
                              Arg_GetFloat(a, 4), Arg_GetFloat(a, 5), Arg_GetFloat(a, 6),
                              Arg_GetFloat(a, 7), Arg_GetFloat(a, 8), uint32_t(Arg_GetInt32(a, 9)),
                              Arg_GetFloat(a, 10));
}

// Has no skin argument, so the numbers start at argument 2 here and not at 3.
HANDLER(draw_skeleton_collision) {
    Result_SetReal(result, -1);
    CSprite* s = DrawnSprite(a);
    if (!s) return;
    std::string animation;
    s->skeletonData->DrawCollision(Name(a, 1, &animation), Arg_GetFloat(a, 2), Arg_GetFloat(a, 3),
                                   Arg_GetFloat(a, 4), Arg_GetFloat(a, 5), Arg_GetFloat(a, 6),
                                   Arg_GetFloat(a, 7), s);
}

HANDLER(draw_skeleton_instance) {
    Result_SetReal(result, -1);
    const int32_t id = Arg_GetInt32(a, 0);
    // Negative ids are not looked up at all and end in the same "could not find" message as an
    // unknown id.
    CInstance* other = id >= 0 ? Instance_FindById(id) : nullptr;
    if (!other) {
        RunnerConsole->Output("skeleton_draw_instance: could not find specified instance %d\n", id);
        return;
    }
    CSkeletonInstance* k = other->GetSkeletonAnimation();
    if (!k) {
        RunnerConsole->Output(
            "skeleton_draw_instance: specified instance %d does not have skeleton data\n", id);
        return;
    }
    CSprite* s = Sprite_Get(other->sprite_index);
    // The instance has a record, yet its current sprite may be missing or have no readable
    // skeleton data, so this is tested separately. Unlike the two cases above, it returns without
    // a message.
    if (!s || !s->skeletonData || !s->skeletonData->IsValid()) return;
    std::string animation, skin;
    // Draws with the other instance's record but with the position, scale and remaining values
    // given as arguments. The calling object is not used.
    s->skeletonData->DrawInstance(k, Name(a, 1, &animation), Name(a, 2, &skin), Arg_GetFloat(a, 3),
                                  Arg_GetFloat(a, 4), Arg_GetFloat(a, 5), Arg_GetFloat(a, 6),
                                  Arg_GetFloat(a, 7), Arg_GetFloat(a, 8),
                                  uint32_t(Arg_GetInt32(a, 9)), Arg_GetFloat(a, 10));
}

#undef HANDLER

// Uses one N both for the wrapper and for the count in the row, so the two cannot drift apart. The
// handler is a template argument because the wrapper is made for it at compile time.
template <int32_t N, BuiltinHandler H> constexpr BuiltinFunction Row(const char* name) {
    return {name, Builtin_Fixed<N, H>, N};
}

// Maps script names to handlers. Rows ending in -1 belong to handlers that look at argc for
// optional arguments. Several handlers appear twice, for the colour and color spellings or for an
// _ext name. When a handler reads a new argument, its count here has to cover the highest index:
// the coloured attachment handlers read index 9 and so have 10.
const BuiltinFunction kRows[] = {
    {"skeleton_animation_set", Builtin_Fixed<1, skeleton_animation_set>, -1},
    {"skeleton_animation_set_ext", Builtin_Fixed<2, skeleton_animation_set_ext>, -1},
    {"skeleton_animation_get", skeleton_animation_get, -1},
    Row<1, skeleton_animation_get>("skeleton_animation_get_ext"),
    {"skeleton_animation_clear", Builtin_Fixed<1, skeleton_animation_clear>, -1},
    Row<3, skeleton_animation_mix>("skeleton_animation_mix"),
    Row<1, skeleton_animation_get_frame>("skeleton_animation_get_frame"),
    Row<2, skeleton_animation_set_frame>("skeleton_animation_set_frame"),
    Row<1, skeleton_animation_get_position>("skeleton_animation_get_position"),
    Row<2, skeleton_animation_set_position>("skeleton_animation_set_position"),
    Row<1, skeleton_animation_is_finished>("skeleton_animation_is_finished"),
    Row<1, skeleton_animation_is_looping>("skeleton_animation_is_looping"),
    Row<1, skeleton_animation_get_duration>("skeleton_animation_get_duration"),
    Row<1, skeleton_animation_get_frames>("skeleton_animation_get_frames"),
    Row<2, skeleton_animation_get_event_frames>("skeleton_animation_get_event_frames"),
    Row<2, skeleton_skin_set>("skeleton_skin_set"),
    Row<2, skeleton_skin_get>("skeleton_skin_get"),
    Row<2, skeleton_skin_create>("skeleton_skin_create"),
    Row<2, skeleton_attachment_get>("skeleton_attachment_get"),
    Row<2, skeleton_attachment_set>("skeleton_attachment_set"),
    Row<8, skeleton_attachment_create>("skeleton_attachment_create"),
    Row<10, skeleton_attachment_create_colour>("skeleton_attachment_create_colour"),
    Row<10, skeleton_attachment_create_colour>("skeleton_attachment_create_color"),
    Row<8, skeleton_attachment_replace>("skeleton_attachment_replace"),
    Row<10, skeleton_attachment_replace_colour>("skeleton_attachment_replace_colour"),
    Row<10, skeleton_attachment_replace_colour>("skeleton_attachment_replace_color"),
    Row<1, skeleton_attachment_destroy>("skeleton_attachment_destroy"),
    Row<1, skeleton_attachment_exists>("skeleton_attachment_exists"),
    Row<2, skeleton_bone_data_get>("skeleton_bone_data_get"),
    Row<2, skeleton_bone_data_set>("skeleton_bone_data_set"),
    Row<2, skeleton_bone_state_get>("skeleton_bone_state_get"),
    Row<2, skeleton_bone_state_set>("skeleton_bone_state_set"),
    Row<1, skeleton_slot_colour_get>("skeleton_slot_colour_get"),
    Row<1, skeleton_slot_colour_get>("skeleton_slot_color_get"),
    Row<3, skeleton_slot_colour_set>("skeleton_slot_colour_set"),
    Row<3, skeleton_slot_colour_set>("skeleton_slot_color_set"),
    Row<1, skeleton_slot_alpha_get>("skeleton_slot_alpha_get"),
    Row<1, skeleton_slot_data_instance>("skeleton_slot_data_instance"),
    Row<1, skeleton_collision_draw_set>("skeleton_collision_draw_set"),
    Row<3, skeleton_find_slot>("skeleton_find_slot"),
    Row<0, skeleton_get_minmax>("skeleton_get_minmax"),
    Row<0, skeleton_get_num_bounds>("skeleton_get_num_bounds"),
    Row<1, skeleton_get_bounds>("skeleton_get_bounds"),
    Row<2, skeleton_animation_list>("skeleton_animation_list"),
    Row<2, skeleton_skin_list>("skeleton_skin_list"),
    Row<2, skeleton_bone_list>("skeleton_bone_list"),
    Row<2, skeleton_slot_list>("skeleton_slot_list"),
    Row<2, skeleton_slot_data>("skeleton_slot_data"),
    Row<11, draw_skeleton>("draw_skeleton"),
    Row<11, draw_skeleton_time>("draw_skeleton_time"),
    Row<9, draw_skeleton_collision>("draw_skeleton_collision"),
    Row<11, draw_skeleton_instance>("draw_skeleton_instance"),
};

} // namespace

// The only function here outside the unnamed namespace. The handlers and the table cannot be named
// from elsewhere, so scripts get these built-ins only after this has been called.
void SkeletonBuiltins_AddRows() {
    Function_AddRows(kRows);
}
