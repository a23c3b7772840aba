// The texture and tileset built-ins: texture sizes and page-entry rectangles, preloading,
// priorities and the global texture scale.
#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/builtins/builtin_result.h"
#include "runner/core/errors/error.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/draw/gpu/array_from_reals.h"
#include "runner/draw/state/graphic_functions.h"
#include "runner/draw/state/texture_global_scale.h"
#include "runner/gfx/pages/background.h"
#include "runner/gfx/pages/background_table.h"
#include "runner/gfx/pages/texture_handle.h"
#include "runner/gfx/pages/texture_page_entry.h"
#include "runner/gfx/textures/texture_table.h"

namespace {

// Answers script queries about texture sizes, rectangles and tileset textures from page entries
// and the texture table. Texture and tileset queries meet in UVs, which turns an entry's pixel
// rectangle into fractions of its page and adds its offsets and size ratios. A tileset first goes
// from index to background to page entry. An entry or page that is not found gives default values
// without an error, while a missing tileset reports one.
void UVs(RValue* result, int64_t handle) {
    const TPE* entry = TextureHandle_Entry(handle);
    const TextureRecord* page =
        entry ? GR_Texture_Get(entry->texture, false, false, false, false) : nullptr;
    if (!entry || !page) {
        // The order matches the values below: a rectangle over the whole page, no offset and
        // ratios of 1, so scripts get eight usable numbers either way.
        const double defaults[8] = {0, 0, 1, 1, 0, 0, 1, 1};
        CreateArrayFromReals(result, defaults, 8);
        return;
    }
    const float rw = 1.0f / float(page->width), rh = 1.0f / float(page->height);
    // On a 1024 x 512 page, an entry at (256, 128) of size 128 x 64 gives 0.25, 0.25, 0.375,
    // 0.375. The offsets are not scaled by the page size. A target 128 wide in a frame 160 wide
    // gives 0.8 as the seventh value.
    const double values[8] = {float(entry->x) * rw,
                              float(entry->y) * rh,
                              float(entry->x + entry->width) * rw,
                              float(entry->y + entry->height) * rh,
                              double(entry->xOffset),
                              double(entry->yOffset),
                              double(entry->targetWidth) / double(entry->frameWidth),
                              double(entry->targetHeight) / double(entry->frameHeight)};
    CreateArrayFromReals(result, values, 8);
}

void F_TextureGetWidth(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    RealResult(result, GR_Texture_GetUVWidth(Arg_GetPointerOrInt(args, 0)));
}

void F_TextureGetHeight(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    RealResult(result, GR_Texture_GetUVHeight(Arg_GetPointerOrInt(args, 0)));
}

void F_TextureGetUVs(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    UVs(result, Arg_GetPointerOrInt(args, 0));
}

void F_TextureGlobalScale(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const int32_t scale = Arg_GetInt32(args, 0);
    // A power of two has a single bit set, so 8 & 7 is 0 while 6 & 5 is 4. Zero would pass the bit
    // test, so the sign test is needed and comes first. A refused scale leaves the old one in
    // force.
    if (scale <= 0 || (scale & (scale - 1)) != 0) {
        Error_Report("texture global scale needs to be a positive power of 2 integer (i.e. 1, 2, "
                     "4, 8....)");
        return;
    }
    TextureGlobalScale_Set(scale);
}

void F_TexturePreload(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    GR_Texture_Preload(int32_t(Arg_GetPointerOrInt(args, 0)));
}

void F_TextureSetPriority(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // The priority setting does nothing on this platform; the look-up still asks for the page.
    GR_Texture_Get(int32_t(Arg_GetPointerOrInt(args, 0)), false, false, false, false);
}

// Null means that the error has been reported; both callers then leave result as it was.
const CBackground* TilesetArg(RValue* args) {
    const int32_t index = Arg_GetInt32(args, 0);
    if (!Background_Exists(index)) {
        Error_Report("Trying to get texture from non-existing tileset.");
        return nullptr;
    }
    return Background_Get(index);
}

void F_TilesetGetUVs(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // The background's page entry serves as the handle, so tilesets share the path of
    // texture_get_uvs.
    if (const CBackground* tileset = TilesetArg(args)) UVs(result, Background_GetTPE(tileset));
}

void F_TilesetGetTexture(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const CBackground* tileset = TilesetArg(args);
    if (!tileset) return;
    // Whatever result held is released before its fields are overwritten directly. Value, flags
    // and kind must then all be set, as no helper does it here. The value is the same handle that
    // F_TilesetGetUVs passes to UVs.
    RValue_Free(result);
    result->v64 = Background_GetTPE(tileset);
    result->flags = 0;
    result->kind = VALUE_PTR;
}

const BuiltinFunction kTextureRows[] = {
    {"texture_get_width", F_TextureGetWidth, 1}, {"texture_get_height", F_TextureGetHeight, 1},
    {"texture_get_uvs", F_TextureGetUVs, 1},     {"texture_global_scale", F_TextureGlobalScale, 1},
    {"texture_preload", F_TexturePreload, 1},    {"texture_set_priority", F_TextureSetPriority, 2},
};

const BuiltinFunction kTilesetRows[] = {
    {"tileset_get_uvs", F_TilesetGetUVs, 1},
    {"tileset_get_texture", F_TilesetGetTexture, 1},
};

} // namespace

void TextureBuiltins_AddRows() {
    Function_AddRows(kTextureRows);
}

void TilesetBuiltins_AddRows() {
    Function_AddRows(kTilesetRows);
}
