// The sprite information built-ins: a frame's texture handle and its texture coordinates.
#include <cmath>

#include "runner/code/arguments.h"
#include "runner/code/builtin_registry.h"
#include "runner/code/error.h"
#include "runner/core/double_saturate.h"
#include "runner/core/instance.h"
#include "runner/core/object_base.h"
#include "runner/core/rvalue_copy.h"
#include "runner/draw/graphic_functions.h"
#include "runner/draw/sprite.h"
#include "runner/gfx/texture_handle.h"
#include "runner/gfx/texture_page_entry.h"
#include "runner/gfx/texture_table.h"
#include "runner/lib/array_result.h"
#include "runner/lib/builtin_args.h"

namespace {

// Tells scripts where one frame of a sprite lies on its texture page. Both built-ins take the
// sprite from argument 0 and the frame from argument 1, refuse sprite kinds they cannot describe,
// and read the frame's page entry. One returns a handle for that entry, the other eight numbers
// computed from it. The rows at the end bind them to their script names.
constexpr uint32_t kSpriteRef = 0x01000001;

// The sprite of argument 0; the invalid-reference error for an index that holds none.
CSprite* SpriteArg(RValue* args) {
    return Sprite_Get(Arg_GetHandleValidated(args, 0, kSpriteRef, Sprite_Exists, false, false));
}

int32_t FrameArg(RValue* args) {
    return Double_SaturateInt32(Arg_GetReal(args, 1));
}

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
    // The old value has to be released before the fields are overwritten, or whatever it held
    // would be lost.
    RValue_Free(result);
    result->v64 = handle;
    result->flags = 0;
    result->kind = VALUE_PTR;
}

void sprite_get_uvs(RValue* result, VVObjectBase* self, VVObjectBase*, int32_t, RValue* args) {
    CSprite* s = SpriteArg(args);
    if (!s) {
        Error_Report("Trying to get texture from non-existing sprite.");
        return;
    }
    int32_t frame = FrameArg(args);
    // A negative frame means the calling instance's current image, rounded down: an image index of
    // 2.7 reads frame 2. For any other caller the negative number goes on unchanged.
    if (frame < 0 && self && self->kind == OBJECT_KIND_INSTANCE)
        frame = Double_SaturateInt32(std::floor(static_cast<CInstance*>(self)->GetImageIndex()));
    if (s->kind != SPRITE_KIND_BITMAP) {
        Error_Report("sprite_get_uvs: not supported for vector sprites");
        return;
    }
    // These defaults, the whole page with no trimming, are returned when the frame has no entry or
    // its page has no size.
    float uvs[8] = {0, 0, 1, 1, 0, 0, 1, 1};
    const TPE* e = s->GetFrameTPE(frame);
    const TextureRecord* page =
        e ? GR_Texture_Get(e->texture, false, false, false, false) : nullptr;
    if (e && page && page->width > 0 && page->height > 0) {
        const float W = page->width, H = page->height;
        // Page pixels become fractions of the page: an entry at x 64 and 32 wide on a page 256
        // wide gives 0.25 and 0.375.
        uvs[0] = float(e->x) / W;
        uvs[1] = float(e->y) / H;
        uvs[2] = float(e->x + e->width) / W;
        uvs[3] = float(e->y + e->height) / H;
        uvs[4] = e->xOffset;
        uvs[5] = e->yOffset;
        // Share of the full frame that is stored: 48 of 64 pixels give 0.75. A zero frame size
        // yields 1 instead of dividing by zero.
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

const BuiltinFunction kRows[] = {
    {"sprite_get_texture", Builtin_Fixed<2, sprite_get_texture>, 2},
    {"sprite_get_uvs", Builtin_Fixed<2, sprite_get_uvs>, 2},
};

} // namespace

void InitSpriteInfoFunctions() {
    Function_AddRows(kRows);
}
