// The built-ins that read and change existing sprites: size, origin, bounding box, collision
// masks, playback speed, and the page-entry and cache rows kept for compatibility.
#include <utility>

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/errors/error.h"
#include "runner/core/instances/instance_builtins.h"
#include "runner/core/system/console.h"
#include "runner/core/values/counted_string.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/draw/sprites/sprite_builtins.h"

namespace {

using A = RValue*;

// Bounded: a live sprite or the invalid-reference error.
CSprite* Bounded(A a) {
    // The fifth argument, false here and true in Unbounded, is the only difference between the two
    // readers. Callers still test the result for null before they touch a field.
    return Sprite_Get(
        Arg_GetHandleValidated(a, 0, INSTANCE_REF_SPRITE, Sprite_Exists, false, false));
}

// Unbounded: any index; null when it holds no sprite.
CSprite* Unbounded(A a) {
    return Sprite_Get(
        Arg_GetHandleValidated(a, 0, INSTANCE_REF_SPRITE, Sprite_Exists, true, false));
}

// The sprite of argument 0, or the "not found" console line with its index.
CSprite* Found(A a) {
    // The index is kept in a variable because the console line needs it after the lookup has come
    // back null.
    const int32_t index =
        Arg_GetHandleValidated(a, 0, INSTANCE_REF_SPRITE, Sprite_Exists, false, false);
    CSprite* s = Sprite_Get(index);
    if (!s) RunnerConsole->Output("Sprite id %d not found\n", index);
    return s;
}

float Float(A a, int32_t position) {
    return static_cast<float>(Arg_GetReal(a, position));
}

// Passes true for both flags, unlike the other built-ins here, and then tests the index itself, so
// the script gets 1 or 0.
void sprite_exists(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, A a) {
    const int32_t index =
        Arg_GetHandleValidated(a, 0, INSTANCE_REF_SPRITE, Sprite_Exists, true, true);
    Result_SetReal(result, Sprite_Exists(index) ? 1 : 0);
}

void sprite_get_name(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, A a) {
    const int32_t index =
        Arg_GetHandleValidated(a, 0, INSTANCE_REF_SPRITE, Sprite_Exists, true, false);
    RValue_SetString(result, Sprite_GetName(index));
}

// Reader and field are template parameters, so each table row gets its own plain function with the
// built-in signature. A width of 64 comes back as 64.0 and a null sprite as -1.0. An origin can
// itself be -1, so that value alone does not prove that the sprite is missing.
template <CSprite* (*Read)(A), class Field, Field CSprite::*Member>
void Get(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, A a) {
    const CSprite* s = Read(a);
    Result_SetReal(result, s ? double(s->*Member) : -1.0);
}

// Same result rule as Get, but the lookup goes through Found, so a null sprite also leaves a
// console line. The two speed getters use it, matching sprite_set_speed.
template <class Field, Field CSprite::*Member>
void GetFound(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, A a) {
    const CSprite* s = Found(a);
    Result_SetReal(result, s ? double(s->*Member) : -1.0);
}

void sprite_set_speed(RValue*, VVObjectBase*, VVObjectBase*, int32_t, A a) {
    CSprite* s = Found(a);
    if (!s) return;
    s->playbackSpeed = Float(a, 1);
    s->playbackSpeedType = Arg_GetInt32(a, 2);
}

void sprite_set_offset(RValue*, VVObjectBase*, VVObjectBase*, int32_t, A a) {
    CSprite* s = Bounded(a);
    if (!s) return;
    s->xOrigin = Arg_GetInt32(a, 1);
    s->yOrigin = Arg_GetInt32(a, 2);
    // Runs once both origin fields hold their new values, the same order the image loaders keep.
    s->ComputeCullRadius();
    Sprite_MarkInstancesDirty(s->index);
}

void sprite_set_bbox_mode(RValue*, VVObjectBase*, VVObjectBase*, int32_t, A a) {
    CSprite* s = Bounded(a);
    if (!s) return;
    const int32_t mode = Arg_GetInt32(a, 1);
    // Tested before SetBBoxMode, so a refused call leaves the skeleton sprite's mode and box as
    // they were.
    if (s->IsSkeleton() && mode == BBOX_MODE_AUTOMATIC) {
        Error_Report("sprite_set_bbox_mode: bboxmode_automatic cannot be set on Spine sprites "
                     "(except via the IDE)");
        return;
    }
    s->SetBBoxMode(mode);
    Sprite_MarkInstancesDirty(s->index);
}

// The four edges are passed on in the order given; ordering a reversed pair is done only in
// sprite_collision_mask.
void sprite_set_bbox(RValue*, VVObjectBase*, VVObjectBase*, int32_t, A a) {
    CSprite* s = Bounded(a);
    if (!s) return;
    s->SetBBox(Float(a, 1), Float(a, 2), Float(a, 3), Float(a, 4));
    Sprite_MarkInstancesDirty(s->index);
}

// Reads every argument first, then splits by sprite kind: vector sprites are refused, bitmap
// sprites hand the work to SetCollisionMask, and what remains is treated as a Spine sprite whose
// box fields are written here.
void sprite_collision_mask(RValue*, VVObjectBase*, VVObjectBase*, int32_t, A a) {
    CSprite* s = Bounded(a);
    const bool separate = Arg_GetInt32(a, 1) > 0;
    const int32_t mode = Arg_GetInt32(a, 2);
    float box[4] = {Float(a, 3), Float(a, 4), Float(a, 5), Float(a, 6)};
    // Puts each pair in ascending order. Arguments 20, 5, 4, 30 give box {20, 5, 4, 30}; 5 and 30
    // stay, 20 and 4 change places, and the result is {4, 5, 20, 30}.
    if (box[1] > box[3]) std::swap(box[1], box[3]);
    if (box[0] > box[2]) std::swap(box[0], box[2]);
    const int32_t kind = Arg_GetInt32(a, 7);
    const int32_t tolerance = Arg_GetInt32(a, 8);
    // A sprite without frames is left alone, with no error.
    if (!s || s->frameCount <= 0) return;
    if (s->kind == SPRITE_KIND_VECTOR) {
        Error_Report("sprite_collision_mask: not supported for this sprite type");
        return;
    }
    if (s->kind == SPRITE_KIND_BITMAP) {
        if (kind == MASK_KIND_SKELETON) {
            Error_Report("sprite_collision_mask: kind cannot be bboxkind_spine for bitmap sprites");
            return;
        }
        // Every kind other than the rectangle is stored as precise; the exact kind still reaches
        // SetCollisionMask as its own argument.
        s->collisionKind =
            kind == MASK_KIND_RECTANGLE ? SPRITE_COLLISION_RECTANGLE : SPRITE_COLLISION_PRECISE;
        // The tolerance moves into the top byte of a 32-bit value, so 255 becomes 0xFF000000. The
        // cast to unsigned comes first to keep the shift well defined, and only the low eight bits
        // survive: 256 becomes 0.
        s->SetCollisionMask(separate, mode, box, kind, uint32_t(tolerance) << 24);
        return;
    }
    // This check and the next one come before the first write, so a refused call changes nothing
    // on the sprite.
    if (mode != BBOX_MODE_FULL_IMAGE && mode != BBOX_MODE_MANUAL) {
        Error_Report("sprite_collision_mask: bboxmode must be bboxmode_fullimage or "
                     "bboxmode_manual for Spine sprites");
        return;
    }
    if (kind != MASK_KIND_RECTANGLE && kind != MASK_KIND_SKELETON) {
        Error_Report("sprite_collision_mask: kind must be bboxkind_rectangular or bboxkind_spine "
                     "for Spine sprites");
        return;
    }
    s->bboxMode = mode;
    s->SetBBox(box[0], box[1], box[2], box[3]);
    // Must follow SetBBox, because it replaces the box from the arguments. The edges are
    // inclusive: a 64 by 32 sprite gets 0, 0, 63, 31.
    if (mode == BBOX_MODE_FULL_IMAGE) {
        s->bboxLeft = s->bboxTop = 0.0f;
        s->bboxRight = float(s->width - 1);
        s->bboxBottom = float(s->height - 1);
    }
    s->collisionKind =
        kind == MASK_KIND_RECTANGLE ? SPRITE_COLLISION_RECTANGLE : SPRITE_COLLISION_SKELETON;
    Sprite_MarkInstancesDirty(s->index);
}

void sprite_get_tpe(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, A a) {
    // Called only for its check of the sprite argument; the sprite itself is not used.
    Bounded(a);
    // Any kind but VALUE_REAL is reported. The message counts from one, so a[1] is argument 2.
    if (a[1].Kind() != VALUE_REAL)
        Error_Report("%s argument %d should be a Real!", "sprite_get_tpe", 2);
    Result_SetReal(result, 0);
}

// Reads none of its arguments, which lets one function serve both cache rows despite their
// different argument counts.
void sprite_set_cache_size(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, A) {
    Result_SetReal(result, 0);
}

using F = float;
using I = int32_t;

// The count given to Builtin_Fixed and the last column agree in each row and must cover the
// highest index the handler reads: sprite_collision_mask reads a[8], so it needs 9.
const BuiltinFunction kRows[] = {
    {"sprite_exists", Builtin_Fixed<1, sprite_exists>, 1},
    {"sprite_get_name", Builtin_Fixed<1, sprite_get_name>, 1},
    {"sprite_get_number", Builtin_Fixed<1, Get<Unbounded, I, &CSprite::frameCount>>, 1},
    {"sprite_get_width", Builtin_Fixed<1, Get<Unbounded, I, &CSprite::width>>, 1},
    {"sprite_get_height", Builtin_Fixed<1, Get<Bounded, I, &CSprite::height>>, 1},
    {"sprite_get_xoffset", Builtin_Fixed<1, Get<Bounded, I, &CSprite::xOrigin>>, 1},
    {"sprite_get_yoffset", Builtin_Fixed<1, Get<Bounded, I, &CSprite::yOrigin>>, 1},
    {"sprite_get_bbox_mode", Builtin_Fixed<1, Get<Bounded, I, &CSprite::bboxMode>>, 1},
    {"sprite_get_bbox_left", Builtin_Fixed<1, Get<Bounded, F, &CSprite::bboxLeft>>, 1},
    {"sprite_get_bbox_top", Builtin_Fixed<1, Get<Bounded, F, &CSprite::bboxTop>>, 1},
    {"sprite_get_bbox_right", Builtin_Fixed<1, Get<Bounded, F, &CSprite::bboxRight>>, 1},
    {"sprite_get_bbox_bottom", Builtin_Fixed<1, Get<Bounded, F, &CSprite::bboxBottom>>, 1},
    {"sprite_get_speed", Builtin_Fixed<1, GetFound<F, &CSprite::playbackSpeed>>, 1},
    {"sprite_get_speed_type", Builtin_Fixed<1, GetFound<I, &CSprite::playbackSpeedType>>, 1},
    {"sprite_set_speed", Builtin_Fixed<3, sprite_set_speed>, 3},
    {"sprite_set_offset", Builtin_Fixed<3, sprite_set_offset>, 3},
    {"sprite_set_bbox_mode", Builtin_Fixed<2, sprite_set_bbox_mode>, 2},
    {"sprite_set_bbox", Builtin_Fixed<5, sprite_set_bbox>, 5},
    {"sprite_collision_mask", Builtin_Fixed<9, sprite_collision_mask>, 9},
    {"sprite_get_tpe", Builtin_Fixed<2, sprite_get_tpe>, 2},
    {"sprite_set_cache_size", Builtin_Fixed<2, sprite_set_cache_size>, 2},
    {"sprite_set_cache_size_ext", Builtin_Fixed<3, sprite_set_cache_size>, 3},
};

} // namespace

void InitSpriteQueryFunctions() {
    Function_AddRows(kRows);
}
