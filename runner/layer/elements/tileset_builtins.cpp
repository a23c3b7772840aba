// The tileset queries of the layer group: a tileset's name and its description as a struct,
// with the frame rows of its animated tiles.
#include "runner/layer/elements/tileset_builtins.h"

#include <string>
#include <vector>

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/array_result.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/objects/held_value.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/objects/script_object.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/gfx/pages/background.h"
#include "runner/gfx/pages/background_table.h"
#include "runner/gfx/pages/texture_page_entry.h"

namespace {

// Tile i's frames up to the first 0; empty when the tile is not animated (its first entry is 0,
// or every entry is i itself).
std::vector<uint32_t> AnimatedRow(const CBackground* b, int32_t tile) {
    std::vector<uint32_t> row;
    if (!b->tiles || b->framesPerTile <= 0) return row;
    // Each tile owns framesPerTile consecutive entries, so with 4 frames tile 3 starts at entry
    // 12.
    const uint32_t* entries = b->tiles + size_t(tile) * size_t(b->framesPerTile);
    // Stays true when no frame is read, so both unanimated cases end in the same clear: for tile
    // 5, the entries 5, 5, 5 give an empty row, but 5, 6, 5 are kept whole.
    bool onlySelf = true;
    for (int32_t f = 0; f < b->framesPerTile && entries[f] != 0; ++f) {
        row.push_back(entries[f]);
        onlySelf = onlySelf && entries[f] == uint32_t(tile);
    }
    if (onlySelf) row.clear();
    return row;
}

// Builds a struct keyed by the tile index as decimal text, each value being the array of that
// tile's frames. Tiles without animation get no key, so a reader must expect gaps, or an empty
// struct.
void FramesStruct(const CBackground* b, RValue* out) {
    VVObjectBase* frames = Struct_CreateValue(out);
    Struct_InitObject(out);
    for (int32_t tile = 0; tile < b->tileCount; ++tile) {
        const std::vector<uint32_t> row = AnimatedRow(b, tile);
        if (row.empty()) continue;
        // Declared inside the loop, so each animated tile builds its array in a holder of its own.
        CHeldValue list;
        RValueArray* array = ArrayResult_Make(list.Get(), int32_t(row.size()));
        for (size_t i = 0; i < row.size(); ++i)
            array->Item(int32_t(i))->val = row[i];
        frames->AddRValue(std::to_string(tile).c_str(), list.Get(), 0);
    }
}

void F_tileset_get_info(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const CBackground* b = Background_Get(Arg_GetInt32(args, 0));
    // An unknown tileset leaves here before the result is written, so the result stays as the
    // caller set it.
    if (!b) return;
    VVObjectBase* s = Struct_CreateValue(result);
    Struct_InitObject(result);
    // Size and texture come from the texture page entry when the tileset has one, and from the
    // background's own fields otherwise.
    s->AddReal("width", b->entry ? b->entry->width : b->width, 0);
    s->AddReal("height", b->entry ? b->entry->height : b->height, 0);
    s->AddReal("texture", b->entry ? b->entry->texture : b->textureId, 0);
    s->AddReal("tile_width", b->tileWidth, 0);
    s->AddReal("tile_height", b->tileHeight, 0);
    s->AddReal("tile_horizontal_separator", b->tileHSeparator, 0);
    s->AddReal("tile_vertical_separator", b->tileVSeparator, 0);
    s->AddReal("tile_columns", b->tileColumns, 0);
    s->AddReal("tile_count", b->tileCount, 0);
    s->AddReal("frame_count", b->framesPerTile, 0);
    // The division turns microseconds into milliseconds: a frameTime of 33333 is reported as
    // 33.333.
    s->AddReal("frame_length_ms", double(b->frameTime) / 1000.0, 0);
    // The nested struct is completed in its own holder before it is added as a member.
    CHeldValue frames;
    FramesStruct(b, frames.Get());
    s->AddRValue("frames", frames.Get(), 0);
}

void F_tileset_get_name(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    RValue_SetString(result, Background_GetName(Arg_GetInt32(args, 0)));
}

// Both handlers are wrapped for one argument and read argument 0 without looking at the count they
// are passed.
const BuiltinFunction kRows[] = {
    {"tileset_get_info", Builtin_Fixed<1, F_tileset_get_info>, 1},
    {"tileset_get_name", Builtin_Fixed<1, F_tileset_get_name>, 1},
};

} // namespace

// The table and its handlers are local to this file, so this call is how they reach the registry.
void Tileset_RegisterBuiltins() {
    Function_AddRows(kRows);
}
