// The sprite information built-ins: the struct describing a sprite, a frame's texture handle and
// its texture coordinates.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/array_result.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/objects/held_value.h"
#include "runner/core/errors/error.h"
#include "runner/core/instances/instance.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/objects/script_object.h"
#include "runner/core/values/double_saturate.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/draw/sprites/nine_slice_data.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/draw/sprites/sprite_info.h"
#include "runner/draw/state/graphic_functions.h"
#include "runner/gfx/pages/texture_handle.h"
#include "runner/gfx/pages/texture_page_entry.h"
#include "runner/gfx/textures/texture_table.h"
#include "runner/sequence/sequence_track.h"

namespace {

constexpr uint32_t kSpriteRef = 0x01000001;

// The sprite of argument 0; the invalid-reference error for an index that holds none.
CSprite* SpriteArg(RValue* args) {
    return Sprite_Get(Arg_GetHandleValidated(args, 0, kSpriteRef, Sprite_Exists, false, false));
}

int32_t FrameArg(RValue* args) {
    // Converting an out-of-range double with a plain cast is undefined in C++, so the frame number
    // goes through the saturating conversion.
    return Double_SaturateInt32(Arg_GetReal(args, 1));
}

// The outcome depends on what is wrong: a missing sprite leaves the result untouched, a vector or
// skeleton sprite gives the number -1, and a sprite without frames gives a pointer value holding
// -1.
void sprite_get_texture(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    CSprite* s = SpriteArg(args);
    if (!s) {
        Error_Report("Trying to get texture from non-existing sprite.");
        return;
    }
    if (s->kind == SPRITE_KIND_VECTOR || s->kind == SPRITE_KIND_SKELETON) {
        Error_Report(s->kind == SPRITE_KIND_VECTOR
                         ? "sprite_get_texture: not supported for vector sprites"
                         : "sprite_get_texture: not supported for skeleton based sprites");
        Result_SetReal(result, -1);
        return;
    }
    // An issued handle, never the entry's address.
    const int64_t handle =
        s->frameCount > 0 ? TextureHandle_ForEntry(s->GetFrameTPE(FrameArg(args))) : -1;
    // The old value is released before its payload and kind are overwritten, as the release needs
    // both to know what it holds.
    RValue_Free(result);
    result->v64 = handle;
    result->flags = 0;
    result->kind = VALUE_PTR;
}

// Gives an array of eight numbers: left, top, right and bottom on the texture page, the trim
// offsets in pixels, and the share of the original width and height that is kept.
void sprite_get_uvs(RValue* result, VVObjectBase* self, VVObjectBase*, int32_t, RValue* args) {
    CSprite* s = SpriteArg(args);
    if (!s) {
        Error_Report("Trying to get texture from non-existing sprite.");
        return;
    }
    int32_t frame = FrameArg(args);
    // Only an instance can replace a negative frame with its own. The floor drops the fraction, so
    // an image index of 2.7 looks up frame 2.
    if (frame < 0 && self && self->kind == OBJECT_KIND_INSTANCE)
        frame = Double_SaturateInt32(std::floor(static_cast<CInstance*>(self)->GetImageIndex()));
    if (s->kind != SPRITE_KIND_BITMAP) {
        Error_Report("sprite_get_uvs: not supported for vector sprites");
        return;
    }
    // Returned unchanged when the frame has no entry or its page has no usable size: the whole
    // page, no offset and the full frame.
    float uvs[8] = {0, 0, 1, 1, 0, 0, 1, 1};
    const TPE* e = s->GetFrameTPE(frame);
    const TextureRecord* page =
        e ? GR_Texture_Get(e->texture, false, false, false, false) : nullptr;
    // Zero page sizes are kept out because the edges below are divided by them.
    if (e && page && page->width > 0 && page->height > 0) {
        // Held as floats so the divisions keep their fraction. An entry at x 64 and 32 wide on a
        // page of 256 gives 0.25 and 0.375.
        const float W = page->width, H = page->height;
        uvs[0] = float(e->x) / W;
        uvs[1] = float(e->y) / H;
        uvs[2] = float(e->x + e->width) / W;
        uvs[3] = float(e->y + e->height) / H;
        uvs[4] = e->xOffset;
        uvs[5] = e->yOffset;
        // A frame 32 wide whose trimmed part is 24 wide gives 0.75. A frame size of zero gives 1
        // in place of a division by zero.
        uvs[6] = e->frameWidth ? float(e->targetWidth) / float(e->frameWidth) : 1.0f;
        uvs[7] = e->frameHeight ? float(e->targetHeight) / float(e->frameHeight) : 1.0f;
    }
    RValueArray* array = ArrayResult_Make(result, 8);
    for (int32_t i = 0; i < 8; ++i) {
        RValue v{};
        v.val = uvs[i];
        v.kind = VALUE_REAL;
        ArrayResult_Store(array, i, &v);
    }
}

// The entry must not be null; sprite_get_info tests it before calling. Sizes and positions stay in
// pixels here, unlike the page fractions of sprite_get_uvs.
void FrameStruct(const TPE* e, RValue* out) {
    VVObjectBase* f = Struct_CreateValue(out);
    Struct_InitObject(out);
    f->AddInt("x", e->x, 0);
    f->AddInt("y", e->y, 0);
    f->AddInt("w", e->width, 0);
    f->AddInt("h", e->height, 0);
    f->AddInt("x_offset", e->xOffset, 0);
    f->AddInt("y_offset", e->yOffset, 0);
    f->AddInt("crop_width", e->targetWidth, 0);
    f->AddInt("crop_height", e->targetHeight, 0);
    f->AddInt("original_width", e->frameWidth, 0);
    f->AddInt("original_height", e->frameHeight, 0);
    f->AddInt("texture", e->texture, 0);
}

// "frame_info" from the sequence's frames track (its first track): one struct per keyframe;
// undefined without the track.
void FrameInfo(const CSequence* sequence, RValue* out) {
    // The emptiness test has to come before the first track is read.
    const CKeyFrameStore* store =
        sequence->tracks.empty() ? nullptr : SequenceTrack_GetKeyframeStore(sequence->tracks[0]);
    if (!store) return;
    // A track that exists but has no keyframes ends as the number 0 through
    // SpriteInfo_ArrayOrZero, which differs from the undefined of a missing track.
    std::vector<CHeldValue> items(store->keys.size());
    for (size_t i = 0; i < items.size(); ++i) {
        const CKeyframe& k = *store->keys[i];
        const CTrackKey* value = k.First();
        VVObjectBase* f = Struct_CreateValue(items[i].Get());
        Struct_InitObject(items[i].Get());
        f->AddReal("frame", k.frame, 0);
        f->AddReal("duration", k.length, 0);
        // A keyframe without a first channel still gets its struct, with image index 0, so the
        // array lines up with the keyframes.
        f->AddInt("image_index", value ? value->index : 0, 0);
    }
    SpriteInfo_ArrayOrZero(out, items);
}

// "messages" from the sequence's message events: one struct per message of each keyframe's first
// channel, keyframes and messages in order; undefined without message events.
void Messages(const CSequence* sequence, RValue* out) {
    const CKeyFrameStore* store = sequence->messageEvents;
    if (!store) return;
    // The messages are counted first so the list can be made at its final size. Both passes skip
    // keyframes without a first channel; if they disagreed, i would run past the end or leave
    // slots unfilled.
    size_t count = 0;
    for (const CKeyframe* k : store->keys)
        if (const CTrackKey* value = k->First()) count += value->events.size();
    std::vector<CHeldValue> items(count);
    size_t i = 0;
    for (const CKeyframe* k : store->keys) {
        const CTrackKey* value = k->First();
        if (!value) continue;
        for (const std::optional<std::string>& message : value->events) {
            VVObjectBase* m = Struct_CreateValue(items[i].Get());
            // The index moves on only here, after both calls have used the same slot.
            Struct_InitObject(items[i++].Get());
            m->AddReal("frame", k->frame, 0);
            // A message without text is kept as an empty string. Skipping it would break the match
            // with the count above.
            m->AddString("message", message ? message->c_str() : "", 0);
        }
    }
    SpriteInfo_ArrayOrZero(out, items);
}

// Builds the struct straight in the result and returns with the result untouched when there is no
// sprite. Members for frames or skeleton data depend on the sprite's kind, while "nineslice",
// "messages" and "frame_info" are added to every struct.
void sprite_get_info(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const CSprite* sp = SpriteArg(args);
    if (!sp) return;
    VVObjectBase* s = Struct_CreateValue(result);
    Struct_InitObject(result);
    s->AddInt("width", sp->width, 0);
    s->AddInt("height", sp->height, 0);
    s->AddInt("xoffset", sp->xOrigin, 0);
    s->AddInt("yoffset", sp->yOrigin, 0);
    s->AddBool("transparent", sp->transparent, 0);
    s->AddBool("smooth", sp->smooth, 0);
    s->AddBool("preload", sp->preload, 0);
    s->AddInt("type", sp->kind, 0);
    s->AddReal("bbox_left", sp->bboxLeft, 0);
    s->AddReal("bbox_top", sp->bboxTop, 0);
    s->AddReal("bbox_right", sp->bboxRight, 0);
    s->AddReal("bbox_bottom", sp->bboxBottom, 0);
    s->AddString("name", sp->name ? sp->name : "", 0);
    // A bitmap sprite whose first entry is missing counts as having no frames, whatever its
    // frameCount says: with a count of 4, "num_subimages" is still 0 and "frames" is the number 0.
    const bool noFrames =
        sp->kind == SPRITE_KIND_BITMAP && (sp->frameTPEs.empty() || !sp->frameTPEs[0]);
    s->AddInt("num_subimages", noFrames ? 0 : sp->frameCount, 0);
    // Without a sequence the speed is given as 1 and the type as -1.
    s->AddReal("frame_speed", sp->sequence ? sp->sequence->playbackSpeed : 1.0, 0);
    s->AddInt("frame_type", sp->sequence ? sp->sequence->playbackSpeedType : -1, 0);
    // Both flags come from the one collision kind, so at most one is true, and both are false for
    // the other kinds.
    s->AddBool("use_mask", sp->collisionKind == SPRITE_COLLISION_PRECISE, 0);
    s->AddBool("rotated_bounds", sp->collisionKind == SPRITE_COLLISION_ROTATED_RECTANGLE, 0);
    // Masks the sprite owns take precedence; maskCount is used only when that list is empty.
    s->AddInt("num_masks",
              sp->ownedMasks.empty() ? sp->maskCount : int32_t(sp->ownedMasks.size()), 0);
    if (sp->kind == SPRITE_KIND_BITMAP) {
        const int32_t n = noFrames ? 0 : sp->frameCount;
        // A negative count is raised to 0 first, since cast to size_t it would ask for an enormous
        // list.
        std::vector<CHeldValue> frames(size_t(std::max(n, 0)));
        // Runs backwards, but each struct goes to the slot of its own frame, so the array is in
        // frame order. A frame without an entry leaves its slot as it was made, which keeps the
        // later indices right.
        for (int32_t i = n - 1; i >= 0; --i) {
            const TPE* e = sp->GetFrameTPE(i);
            if (e) FrameStruct(e, frames[size_t(i)].Get());
        }
        CHeldValue list;
        SpriteInfo_ArrayOrZero(list.Get(), frames);
        s->AddRValue("frames", list.Get(), 0);
    } else if (sp->kind == SPRITE_KIND_SKELETON && sp->skeletonData) {
        // A vector sprite, or a skeleton sprite without its data, gets neither "frames" nor the
        // skeleton members.
        SpriteInfo_AddSkeleton(s, *sp->skeletonData);
    }
    // One empty value serves all absent members, so a script finds the names in the struct either
    // way.
    CHeldValue none;
    // Tests the pointer and not HasNineSlice, so a struct that is attached but disabled is given
    // out too.
    if (sp->nineSlice)
        s->AddObject("nineslice", sp->nineSlice, 0);
    else
        s->AddRValue("nineslice", none.Get(), 0);
    // Messages and FrameInfo dereference the sequence at once, so they are called only when there
    // is one.
    if (sp->sequence) {
        CHeldValue messages;
        Messages(sp->sequence, messages.Get());
        s->AddRValue("messages", messages.Get(), 0);
        CHeldValue info;
        FrameInfo(sp->sequence, info.Get());
        s->AddRValue("frame_info", info.Get(), 0);
    } else {
        s->AddRValue("frame_info", none.Get(), 0);
        s->AddRValue("messages", none.Get(), 0);
    }
}

// The counts follow the highest index read: sprite_get_info reads argument 0 only, the other two
// also read the frame at index 1.
const BuiltinFunction kRows[] = {
    {"sprite_get_info", Builtin_Fixed<1, sprite_get_info>, 1},
    {"sprite_get_texture", Builtin_Fixed<2, sprite_get_texture>, 2},
    {"sprite_get_uvs", Builtin_Fixed<2, sprite_get_uvs>, 2},
};

} // namespace

// Stands outside the unnamed namespace because the skeleton members are built with it as well.
// Items keep their order, item i becoming element i.
void SpriteInfo_ArrayOrZero(RValue* out, std::vector<CHeldValue>& items) {
    if (items.empty()) {
        Result_SetReal(out, 0);
        return;
    }
    RValueArray* array = ArrayResult_Make(out, int32_t(items.size()));
    for (size_t i = 0; i < items.size(); ++i)
        ArrayResult_Store(array, int32_t(i), items[i].Get());
}

void InitSpriteInfoFunctions() {
    Function_AddRows(kRows);
}
