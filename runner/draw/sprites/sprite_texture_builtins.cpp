// Loading a sprite's textures ahead of use and releasing them: sprite_prefetch, sprite_flush and
// their forms over arrays of sprites.
#include <cstdio>

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/instances/instance_builtins.h"
#include "runner/core/system/console.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/draw/sprites/sprite_builtins.h"
#include "runner/gfx/pages/texture_groups.h"
#include "runner/gfx/pages/texture_page_entry.h"
#include "runner/gfx/textures/gpu_texture.h"
#include "runner/gfx/textures/texture_table.h"
#include "runner/gfx/vertex/vertex_batch.h"

namespace {

using A = RValue*;

// Refused makes the script result -1 and ends an array call. NotFound only prints a line and still
// counts as 0.
enum class Outcome { Done, Refused, NotFound };

// The texture a frame draws from: its page entry's, else its own; -1 for none.
int32_t FrameTexture(const CSprite& s, int32_t frame) {
    // Once a sprite has page entries they alone decide. A missing entry gives -1 and does not fall
    // back to the sprite's own textures.
    if (!s.frameTPEs.empty()) {
        const TPE* e = s.GetFrameTPE(frame);
        return e ? e->texture : -1;
    }
    return size_t(frame) < s.textureIds.size() ? s.textureIds[size_t(frame)] : -1;
}

// Prefetches or flushes the sprite's textures; `name` starts the console lines.
Outcome Touch(int32_t index, bool prefetch, const char* name) {
    const CSprite* s = Sprite_Get(index);
    if (!s) {
        RunnerConsole->Output("%s: Sprite id %d not found\n", name, index);
        return Outcome::NotFound;
    }
    if (s->kind == SPRITE_KIND_VECTOR) {
        RunnerConsole->Output("%s: not supported for vector sprites (sprite id %d)\n", name, index);
        return Outcome::Refused;
    }
    // Skeleton sprites are refused in either case, and the line is printed only when the skeleton
    // data is missing.
    if (s->kind == SPRITE_KIND_SKELETON) {
        // Atlas pages of a skeleton are not kept as textures of their own.
        if (!s->skeletonData)
            RunnerConsole->Output("%s: spine sprite does not have skeleton (sprite id %d)\n", name,
                                  index);
        return Outcome::Refused;
    }
    int32_t group = -1;
    for (int32_t i = 0; i < s->frameCount; ++i) {
        const int32_t id = FrameTexture(*s, i);
        // A frame without a texture is skipped and does not end the loop.
        if (id < 0) continue;
        if (prefetch) {
            const TextureRecord* row = GR_Texture_Get(id, true, true, false, true);
            // Only rows with a GPU texture that are not marked borrowed are prepared, and the
            // release below follows the same rule.
            if (row && row->gpu && !row->borrowed) {
                GR_Texture_Prepare(row->gpu);
                // Holds the group of the last texture prepared, or stays -1 if there was none.
                group = row->group;
            }
        } else {
            const TextureRecord* row = GR_Texture_GetEntry(id);
            if (row && row->gpu && !row->borrowed) GR_Texture_ReleaseGPU(row->gpu);
        }
    }
    // Called once after all frames, with that last group.
    if (prefetch) TextureGroup_UpdateStatus(group);
    return Outcome::Done;
}

// Shared body of the two single-sprite calls. The result is -1 for a vector or skeleton sprite and
// 0 otherwise, even when the sprite is not found.
void One(RValue* result, A a, bool prefetch, const char* name) {
    const int32_t index =
        Arg_GetHandleValidated(a, 0, INSTANCE_REF_SPRITE, Sprite_Exists, false, false);
    // Batched drawing may still need the textures, so it is sent out before they are released.
    // Prefetching releases nothing and needs no flush.
    if (!prefetch && Sprite_Exists(index)) VertexBuilder_Flush();
    const Outcome o = Touch(index, prefetch, name);
    Result_SetReal(result, o == Outcome::Refused ? -1 : 0);
}

void Multi(RValue* result, A a, bool prefetch, const char* name) {
    // Set to -1 at the start so that each early return below reports failure. Only a full pass
    // through the array changes it to 0, and an empty array counts as one.
    Result_SetReal(result, -1);
    if (a[0].Kind() != VALUE_ARRAY) {
        RunnerConsole->Output("%s: parameter should be array of sprite indices\n", name);
        return;
    }
    RValueArray* array = a[0].pRefArray;
    if (!array || !array->items) {
        RunnerConsole->Output("%s: array parameter invalid\n", name);
        return;
    }
    // One flush is enough for the whole array, since the loop itself adds no drawing.
    if (!prefetch) VertexBuilder_Flush();
    for (int32_t i = 0; i < array->Length(); ++i) {
        // Each item is passed as if it were an argument list of its own, hence position 0.
        const int32_t index = Arg_GetHandleValidated(array->Item(i), 0, INSTANCE_REF_SPRITE,
                                                     Sprite_Exists, false, false);
        // Sprites handled before the refusal stay handled. For a bitmap, a vector and another
        // bitmap sprite, the first is done, the third is not reached and the result is -1.
        if (Touch(index, prefetch, name) == Outcome::Refused) return;
    }
    Result_SetReal(result, 0);
}

void sprite_prefetch(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, A a) {
    One(result, a, true, "sprite_prefetch");
}

void sprite_flush(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, A a) {
    One(result, a, false, "sprite_flush");
}

void sprite_prefetch_multi(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, A a) {
    Multi(result, a, true, "sprite_prefetch_multi");
}

void sprite_flush_multi(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, A a) {
    Multi(result, a, false, "sprite_flush_multi");
}

// The forms for arrays also take one argument, the array itself.
const BuiltinFunction kRows[] = {
    {"sprite_prefetch", Builtin_Fixed<1, sprite_prefetch>, 1},
    {"sprite_prefetch_multi", Builtin_Fixed<1, sprite_prefetch_multi>, 1},
    {"sprite_flush", Builtin_Fixed<1, sprite_flush>, 1},
    {"sprite_flush_multi", Builtin_Fixed<1, sprite_flush_multi>, 1},
};

} // namespace

void InitSpriteTextureFunctions() {
    Function_AddRows(kRows);
}
