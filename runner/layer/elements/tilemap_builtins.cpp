// The tilemap built-ins: tilemap elements on layers, their cells by cell or by room pixel, size,
// position, tileset, masks and frame; arithmetic on single cell values; drawing a tilemap or a
// single tile.
#include <algorithm>
#include <cmath>

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/core/errors/error.h"
#include "runner/core/instances/instance.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/system/console.h"
#include "runner/draw/state/draw_depth.h"
#include "runner/gfx/pages/background.h"
#include "runner/gfx/pages/background_table.h"
#include "runner/layer/elements/tilemap.h"
#include "runner/layer/layers/layer.h"
#include "runner/layer/layers/layer_builtins.h"
#include "runner/layer/layers/layer_builtins_rows.h"
#include "runner/layer/layers/layer_draw.h"
#include "runner/run/rooms/room.h"

namespace {

// Bounds the depth of draw_tilemap and draw_tile on both sides of zero; a forced layer depth is
// not limited by it.
constexpr float kDepthLimit = 16000.0f;

using Tilemap = CLayerTilemapElement;

// Reports a wrong count under the built-in's name and returns false. Handlers set their failure
// result before calling it, so they can simply return.
bool Count(int32_t argc, int32_t wanted, const char* name) {
    if (argc == wanted) return true;
    Layer_WrongCount(name);
    return false;
}

// The tilemap of argument 0 in the target room; null when missing, with the notice when asked.
Tilemap* Find(RValue* args, const char* name, bool notice, bool needLayer = false) {
    CRoom* room = Layer_GetTargetRoom();
    // The lookup asks for the tilemap kind, which is what makes the cast valid; without a target
    // room there is nothing to search.
    auto* map =
        room ? static_cast<Tilemap*>(Layer_GetElementArg(room, args, 0, LAYER_ELEMENT_TILEMAP))
             : nullptr;
    // Callers that add the layer's offset pass needLayer, so a map not attached to a layer counts
    // as missing and is not dereferenced later.
    if (map && needLayer && !map->layer) map = nullptr;
    if (!map && notice) RunnerConsole->Output("%s() - couldn't find specified tilemap\n", name);
    return map;
}

// The tile index left after the map's mask, the global mask and the index bits. With both masks
// full, 0x10000005 (tile 5, mirrored) gives 5. It serves range checks only; the cell is stored
// with its other bits.
uint32_t Effective(const Tilemap* map, uint32_t cell) {
    return cell & map->mask & g_TileGlobalMask & TILE_INDEX_MASK;
}

// Keeps a cell or mask with its top bit set positive: 0x80000001 becomes 2147483649. TileResult
// gives the signed reading of the same bits.
void SetUnsigned(RValue* result, uint32_t value) {
    Result_SetReal(result, static_cast<double>(value));
}

// The cell under a room pixel: false outside the map (or after a raised error).
bool PixelToCell(Tilemap* map, RValue* args, int32_t first, const char* name, bool decode,
                 int32_t& column, int32_t& row) {
    // Here a map without cells is a raised error; tilemap_set treats the same state as a mere
    // notice.
    if (!map->cells) {
        Error_Report("%s() - tilemap element corrupted%s", name,
                     std::string_view(name) == "tilemap_set_at_pixel" ? "\n" : "");
        return false;
    }
    // Only callers that go on to read or write a cell ask for decoding; finding the position needs
    // just the dimensions.
    if (decode) Tilemap_DecodeCells(map);
    const CBackground* tileset = Background_Get(map->tileset);
    if (!tileset) {
        Error_Report("%s() - could not find tileset for this map%s", name,
                     std::string_view(name) == "tilemap_set_at_pixel" ? "\n" : "");
        return false;
    }
    // A map's position is relative to its layer, so both offsets are taken off the room pixel.
    // This is why callers look the map up with needLayer.
    const float originX = map->x + map->layer->x;
    const float originY = map->y + map->layer->y;
    const float mapWidth = static_cast<float>(tileset->tileWidth * map->width);
    const float mapHeight = static_cast<float>(tileset->tileHeight * map->height);
    const float dx = Arg_GetFloat(args, first) - originX;
    const float dy = Arg_GetFloat(args, first + 1) - originY;
    // Written as a negated range test so that a NaN coordinate also counts as outside. The left
    // and top edges belong to the map, the right and bottom ones do not: ten 32-pixel columns
    // cover 0 up to but not including 320. A tile size of 0 makes the range empty, so the
    // divisions below are not reached.
    if (!(dx >= 0.0f && dx < mapWidth && dy >= 0.0f && dy < mapHeight)) return false;
    // Pixel 100 with 32-pixel tiles is 3.125, hence column 3. Multiplying by a rounded reciprocal
    // can land just past the last cell near the far edge, so callers that index cells clamp the
    // result first.
    column = static_cast<int32_t>(std::floor((1.0f / static_cast<float>(tileset->tileWidth)) * dx));
    row = static_cast<int32_t>(std::floor((1.0f / static_cast<float>(tileset->tileHeight)) * dy));
    return true;
}

void F_layer_tilemap_create(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                            RValue* args) {
    // The reference to -1 is the answer for each failure; it is replaced only at the end.
    Layer_SetRef(result, REF_TYPE_TILEMAP, -1);
    if (!Count(argc, 6, "layer_tilemap_create")) return;
    CRoom* room = Layer_GetTargetRoom();
    CLayer* layer = Layer_GetFromArg(room, args, 0);
    // Tested before the pool is asked for a map, so the failure path has no element to return.
    if (!layer) {
        Error_Report("layer_tilemap_create() - could not find specified layer in current room\n");
        return;
    }
    Tilemap* map = LayerPool_TakeTilemap();
    // The arguments run layer, x, y, tileset, width, height. The tileset id is stored unchecked;
    // functions that need the tileset look it up when they run.
    map->tileset = Arg_GetInt32(args, 3);
    map->x = Arg_GetFloat(args, 1);
    map->y = Arg_GetFloat(args, 2);
    map->width = Arg_GetInt32(args, 4);
    map->height = Arg_GetInt32(args, 5);
    // Cells only for a grid of positive sides: no cell of a negative side can be addressed.
    if (map->width > 0 && map->height > 0)
        map->cells =
            static_cast<uint32_t*>(MM_ALLOC(size_t(int64_t{map->width} * map->height) * 4, true));
    // The map is filled in completely before it joins the layer. The flag tells whether the target
    // room is the running one.
    Layer_AddElement(room, layer, map, room == Run_CurrentRoom);
    Layer_SetRef(result, REF_TYPE_TILEMAP, map->id);
}

void F_layer_tilemap_destroy(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                             RValue* args) {
    // The result is -1 whether or not something was removed, so scripts cannot tell success from
    // it.
    Result_SetReal(result, -1);
    if (!Count(argc, 1, "layer_tilemap_destroy")) return;
    Layer_RemoveElementById(Layer_GetTargetRoom(), Arg_GetInt32(args, 0), true, false);
}

void F_layer_tilemap_exists(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                            RValue* args) {
    Result_SetReal(result, 0);
    if (!Count(argc, 2, "layer_tilemap_exists")) return;
    CLayer* layer = Layer_GetFromArg(Layer_GetTargetRoom(), args, 0);
    if (!layer) {
        RunnerConsole->Output("layer_tilemap_exists() - specified tilemap not found\n");
        return;
    }
    const int32_t id = Arg_GetInt32(args, 1);
    // The first element with the id settles the answer: if it is of another kind the result is 0
    // and the search ends.
    for (CLayerElement* e = layer->elements.first; e; e = e->next)
        if (e->id == id) {
            Result_SetReal(result, e->kind == LAYER_ELEMENT_TILEMAP ? 1 : 0);
            return;
        }
}

void F_layer_tilemap_get_id(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                            RValue* args) {
    Layer_SetRef(result, REF_TYPE_TILEMAP, -1);
    if (!Count(argc, 1, "layer_tilemap_get_id")) return;
    CLayer* layer = Layer_GetFromArg(Layer_GetTargetRoom(), args, 0);
    if (!layer) {
        RunnerConsole->Output("layer_tilemap_get_id() - specified tilemap not found\n");
        return;
    }
    // Searches from the end of the list, so with several tilemaps on one layer the last one is
    // returned. A layer without a tilemap leaves the reference at -1.
    for (CLayerElement* e = layer->elements.last; e; e = e->prev)
        if (e->kind == LAYER_ELEMENT_TILEMAP) {
            Layer_SetRef(result, REF_TYPE_TILEMAP, e->id);
            return;
        }
}

// Changes the id alone. The cells stay, even those whose index the new tileset does not have,
// since range checks happen when a cell is set.
void F_tilemap_tileset(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    Result_SetReal(result, -1);
    if (!Count(argc, 2, "tilemap_tileset")) return;
    if (Tilemap* map = Find(args, "tilemap_tileset", false)) map->tileset = Arg_GetInt32(args, 1);
}

// Sets the offset from the layer, not a room position; PixelToCell adds the layer's own x. The
// result is -1 on success too.
void F_tilemap_x(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    Result_SetReal(result, -1);
    if (!Count(argc, 2, "tilemap_x")) return;
    if (Tilemap* map = Find(args, "tilemap_x", false)) map->x = Arg_GetFloat(args, 1);
}

void F_tilemap_y(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    Result_SetReal(result, -1);
    if (!Count(argc, 2, "tilemap_y")) return;
    if (Tilemap* map = Find(args, "tilemap_y", false)) map->y = Arg_GetFloat(args, 1);
}

// The arguments run map, cell value, column, row. The result is true only when the cell was
// written.
void F_tilemap_set(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    Result_SetBool(result, false);
    if (argc != 4) {
        Error_Report("tilemap_set() - wrong number of arguments\n");
        return;
    }
    Tilemap* map = Find(args, "tilemap_set", true);
    if (!map) return;
    // A map created with a side of 0 has no cells. That is a legal state here, so it gives a
    // notice and no error.
    if (!map->cells) {
        RunnerConsole->Output("tilemap_set() - tilemap is 0 by 0, not setting anything\n");
        return;
    }
    // Must come before the write, since the cells may still be the encoded ones in the data file
    // and not an array owned by the map.
    Tilemap_DecodeCells(map);
    const int32_t column = Arg_GetInt32(args, 2);
    const int32_t row = Arg_GetInt32(args, 3);
    // A position outside the map is refused silently, with false as the only sign.
    if (column < 0 || column >= map->width || row < 0 || row >= map->height) return;
    const CBackground* tileset = Background_Get(map->tileset);
    const uint32_t value = static_cast<uint32_t>(Arg_GetInt32(args, 1));
    // Compares the masked index, so orientation bits do not count: with 64 tiles, 0x1000003F
    // passes as tile 63 and 0x10000040 is refused as tile 64. Without a tileset there is no count
    // to compare with and the value is accepted.
    if (tileset && Effective(map, value) >= static_cast<uint32_t>(tileset->tileCount)) {
        RunnerConsole->Output("tilemap_set() - tile index outside tile set size\n");
        return;
    }
    // Cells lie row by row: in a map 20 wide, column 3 of row 2 is cell 43. The row is widened
    // first so that the product is formed in 64 bits. The unmasked value is stored, orientation
    // bits included.
    map->cells[int64_t{row} * map->width + column] = value;
    Result_SetBool(result, true);
}

void F_tilemap_set_at_pixel(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                            RValue* args) {
    Result_SetBool(result, false);
    if (!Count(argc, 4, "tilemap_set_at_pixel")) return;
    Tilemap* map = Find(args, "tilemap_set_at_pixel", true, true);
    int32_t column, row;
    // The pixel is in arguments 2 and 3, after the cell value. A pixel outside the map ends here
    // with false and no message.
    if (!map || !PixelToCell(map, args, 2, "tilemap_set_at_pixel", true, column, row)) return;
    const uint32_t value = static_cast<uint32_t>(Arg_GetInt32(args, 1));
    // The tileset is used without a null test because PixelToCell has already returned false for a
    // map whose tileset is missing.
    if (Effective(map, value) >= static_cast<uint32_t>(Background_Get(map->tileset)->tileCount)) {
        RunnerConsole->Output("tilemap_set_at_pixel() - tile index outside tile set count\n");
        return;
    }
    // Catches a column rounded up to the width. The pixel was inside the map, so there is at least
    // one column and the bounds of the clamp are in order.
    column = std::clamp(column, 0, map->width - 1);
    row = std::clamp(row, 0, map->height - 1);
    map->cells[int64_t{row} * map->width + column] = value;
    Result_SetBool(result, true);
}

// Returns the stored id without checking that such a tileset still exists; -1 also stands for a
// missing map.
void F_tilemap_get_tileset(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                           RValue* args) {
    Result_SetReal(result, -1);
    if (!Count(argc, 1, "tilemap_get_tileset")) return;
    if (Tilemap* map = Find(args, "tilemap_get_tileset", false))
        Result_SetReal(result, map->tileset);
}

// Shared by the width and height getters. A missing tilemap quietly gives -1, while a map whose
// tileset is missing raises an error.
void TileSize(RValue* result, int32_t argc, RValue* args, const char* name, bool width) {
    Result_SetReal(result, -1);
    if (!Count(argc, 1, name)) return;
    Tilemap* map = Find(args, name, false);
    if (!map) return;
    const CBackground* tileset = Background_Get(map->tileset);
    if (!tileset) {
        Error_Report("%s() - could not find tileset for this map", name);
        return;
    }
    Result_SetReal(result, width ? tileset->tileWidth : tileset->tileHeight);
}

void F_tilemap_get_tile_width(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    TileSize(r, c, a, "tilemap_get_tile_width", true);
}
void F_tilemap_get_tile_height(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    TileSize(r, c, a, "tilemap_get_tile_height", false);
}

// Reads one numeric member of the map chosen at compile time. A missing map gives -1 without a
// notice, which a map placed at -1 also returns.
template <class T, T Tilemap::*Field>
void Get(RValue* result, int32_t argc, RValue* args, const char* name) {
    Result_SetReal(result, -1);
    if (!Count(argc, 1, name)) return;
    if (Tilemap* map = Find(args, name, false)) Result_SetReal(result, map->*Field);
}

void F_tilemap_get_width(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    Get<int32_t, &Tilemap::width>(r, c, a, "tilemap_get_width");
}
void F_tilemap_get_height(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    Get<int32_t, &Tilemap::height>(r, c, a, "tilemap_get_height");
}
// Gives the offset from the layer as set by tilemap_x, so a room position needs the layer's x
// added.
void F_tilemap_get_x(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    Get<float, &Tilemap::x>(r, c, a, "tilemap_get_x");
}
void F_tilemap_get_y(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    Get<float, &Tilemap::y>(r, c, a, "tilemap_get_y");
}

void F_tilemap_set_width(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    Result_SetReal(result, -1);
    if (!Count(argc, 2, "tilemap_set_width")) return;
    // The other side is passed unchanged, so only columns are added or cut; how cells survive is
    // up to Tilemap_Resize.
    if (Tilemap* map = Find(args, "tilemap_set_width", false))
        Tilemap_Resize(map, Arg_GetInt32(args, 1), map->height);
}

void F_tilemap_set_height(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                          RValue* args) {
    Result_SetReal(result, -1);
    if (!Count(argc, 2, "tilemap_set_height")) return;
    // Counterpart of the width setter: the number of columns stays and rows are added or cut at
    // the bottom.
    if (Tilemap* map = Find(args, "tilemap_set_height", false))
        Tilemap_Resize(map, map->width, Arg_GetInt32(args, 1));
}

// Returns the whole cell, orientation bits included; tile_get_index extracts the tile. As cells
// are returned unsigned, -1 can only mean failure: even a cell of 0xFFFFFFFF comes back as
// 4294967295.
void F_tilemap_get(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    Result_SetReal(result, -1);
    if (!Count(argc, 3, "tilemap_get")) return;
    Tilemap* map = Find(args, "tilemap_get", true);
    if (!map) return;
    if (!map->cells) {
        Error_Report("tilemap_get() - tilemap element corrupted");
        return;
    }
    // Replaces encoded cells by the decoded array first, so even a read can change where the map's
    // cells are stored.
    Tilemap_DecodeCells(map);
    const int32_t column = Arg_GetInt32(args, 1);
    const int32_t row = Arg_GetInt32(args, 2);
    if (column < 0 || column >= map->width || row < 0 || row >= map->height) return;
    SetUnsigned(result, map->cells[int64_t{row} * map->width + column]);
}

void F_tilemap_get_at_pixel(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                            RValue* args) {
    Result_SetReal(result, -1);
    if (!Count(argc, 3, "tilemap_get_at_pixel")) return;
    Tilemap* map = Find(args, "tilemap_get_at_pixel", true, true);
    int32_t column, row;
    // The pixel is in arguments 1 and 2, one place earlier than in the setter, which has the cell
    // value there.
    if (!map || !PixelToCell(map, args, 1, "tilemap_get_at_pixel", true, column, row)) return;
    // Same guard against rounding at the far edge as in the setter, needed before the cell is
    // indexed.
    column = std::clamp(column, 0, map->width - 1);
    row = std::clamp(row, 0, map->height - 1);
    SetUnsigned(result, map->cells[int64_t{row} * map->width + column]);
}

// Shared by the x and y forms: both coordinates are computed and one is returned. The cells
// themselves are not read, so they are not decoded.
void CellAtPixel(RValue* result, int32_t argc, RValue* args, const char* name, bool wantColumn) {
    Result_SetReal(result, -1);
    if (!Count(argc, 3, name)) return;
    Tilemap* map = Find(args, name, true, true);
    int32_t column, row;
    if (!map || !PixelToCell(map, args, 1, name, false, column, row)) return;
    Result_SetReal(result, wantColumn ? column : row);
}

void F_tilemap_get_cell_x_at_pixel(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    CellAtPixel(r, c, a, "tilemap_get_cell_x_at_pixel", true);
}
void F_tilemap_get_cell_y_at_pixel(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    CellAtPixel(r, c, a, "tilemap_get_cell_y_at_pixel", false);
}

// Writes the same value to all cells, orientation bits included. Unlike tilemap_set it does not
// compare the index with the tileset's tile count.
void F_tilemap_clear(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    Result_SetReal(result, -1);
    if (!Count(argc, 2, "tilemap_clear")) return;
    Tilemap* map = Find(args, "tilemap_clear", false, true);
    if (!map) return;
    if (!map->cells) {
        Error_Report("tilemap_clear() - tilemap element corrupted");
        return;
    }
    // The fill must go to an array the map owns, so encoded cells are decoded first even though
    // their values are about to be overwritten.
    Tilemap_DecodeCells(map);
    const uint32_t value = static_cast<uint32_t>(Arg_GetInt32(args, 1));
    std::fill(map->cells, map->cells + int64_t{map->width} * map->height, value);
}

// Takes effect on all tilemaps at once, including the range checks made through Effective. Stored
// cells are not altered, so restoring the mask brings hidden bits back.
void F_tilemap_set_global_mask(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                               RValue* args) {
    Result_SetReal(result, -1);
    if (Count(argc, 1, "tilemap_set_global_mask")) g_TileGlobalMask = Arg_GetUInt32(args, 0);
}

// Ignores its arguments and cannot fail, so there is no -1 result; a full mask reads as
// 4294967295.
void F_tilemap_get_global_mask(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    SetUnsigned(result, g_TileGlobalMask);
}

// The mask of one map, combined with the global one by AND: a bit must be set in both to count.
// Only the mask changes, not the cells.
void F_tilemap_set_mask(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    Result_SetReal(result, -1);
    if (!Count(argc, 2, "tilemap_set_mask")) return;
    if (Tilemap* map = Find(args, "tilemap_set_mask", true)) map->mask = Arg_GetUInt32(args, 1);
}

void F_tilemap_get_mask(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    Result_SetReal(result, -1);
    if (!Count(argc, 1, "tilemap_get_mask")) return;
    if (Tilemap* map = Find(args, "tilemap_get_mask", true)) SetUnsigned(result, map->mask);
}

// Hands back the stored member as it is, without going through Tilemap_Frame.
void F_tilemap_get_frame(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    Result_SetReal(result, -1);
    if (!Count(argc, 1, "tilemap_get_frame")) return;
    if (Tilemap* map = Find(args, "tilemap_get_frame", true)) Result_SetReal(result, map->frame);
}

// The tile_ functions: arithmetic on one cell, read as a signed 32-bit number.
void TileResult(RValue* result, uint32_t cell) {
    // The signed reading is undone by Arg_GetInt32 and the cast when a script passes the cell
    // back, so all 32 bits survive the round trip.
    Result_SetReal(result, static_cast<int32_t>(cell));
}

// Takes the complete message and not just a name, because the texts of the tile getters name the
// functions differently from the table.
bool TileCount(int32_t argc, int32_t wanted, const char* text) {
    if (argc == wanted) return true;
    Error_Report("%s", text);
    return false;
}

uint32_t WithBit(RValue* args, uint32_t bit) {
    // On means above one half: 1 sets the bit, while 0.5, negative numbers and NaN clear it.
    const bool on = Arg_GetFloat(args, 1) > 0.5f;
    const uint32_t cell = static_cast<uint32_t>(Arg_GetInt32(args, 0));
    // Leaves the other bits alone. Setting TILE_FLIP on cell 5 gives 0x20000005, or 536870917 for
    // the script; clearing it gives 5 again.
    return on ? cell | bit : cell & ~bit;
}

// Clears the index and keeps the rest: 0x10000005 becomes 0x10000000, which tile_get_empty reports
// as empty although the mirror bit is still set.
void F_tile_set_empty(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    Result_SetReal(result, -1);
    if (Count(argc, 1, "tile_set_empty"))
        TileResult(result, static_cast<uint32_t>(Arg_GetInt32(args, 0)) & ~TILE_INDEX_MASK);
}

void F_tile_set_index(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    Result_SetReal(result, -1);
    if (!Count(argc, 2, "tile_set_index")) return;
    const uint32_t cell = static_cast<uint32_t>(Arg_GetInt32(args, 0));
    // The old index is cleared before the new one is ORed in, otherwise the bits of both would
    // mix. The index is not masked, so it has to lie within 0 to 524287 to leave the orientation
    // bits as they were.
    TileResult(result, (cell & ~TILE_INDEX_MASK) | static_cast<uint32_t>(Arg_GetInt32(args, 1)));
}

// Works on a value only: the changed cell is returned, and the script has to store it with
// tilemap_set for a map to show it.
void F_tile_set_flip(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    Result_SetReal(r, -1);
    if (Count(c, 2, "tile_set_flip")) TileResult(r, WithBit(a, TILE_FLIP));
}
void F_tile_set_mirror(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    Result_SetReal(r, -1);
    if (Count(c, 2, "tile_set_mirror")) TileResult(r, WithBit(a, TILE_MIRROR));
}
// Combines freely with mirror and flip; TileQuad_Write applies those two first and the turn after
// them.
void F_tile_set_rotate(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    Result_SetReal(r, -1);
    if (Count(c, 2, "tile_set_rotate")) TileResult(r, WithBit(a, TILE_ROTATE));
}

// A negative number from an earlier tile_ function turns back into the same 32 bits here.
uint32_t CellArg(RValue* args) {
    return static_cast<uint32_t>(Arg_GetInt32(args, 0));
}

// Tests the index bits alone, so orientation bits do not make a cell count as filled.
void F_tile_get_empty(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    Result_SetReal(r, -1);
    if (TileCount(c, 1, "tilemap_tile_get_empty() - wrong number of arguments"))
        Result_SetReal(r, (CellArg(a) & TILE_INDEX_MASK) == 0 ? 1 : 0);
}
// Neither the map's mask nor the global one is applied, since a bare cell value belongs to no map.
void F_tile_get_index(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    Result_SetReal(r, -1);
    if (TileCount(c, 1, "tilemap_tile_get_index() - wrong number of arguments"))
        Result_SetReal(r, CellArg(a) & TILE_INDEX_MASK);
}
// Returns 1 or 0 and not the bit's own value, so the result can be passed straight to
// tile_set_flip.
void F_tile_get_flip(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    Result_SetReal(r, -1);
    if (TileCount(c, 1, "tilemap_tile_get_flip() - wrong number of arguments"))
        Result_SetReal(r, (CellArg(a) & TILE_FLIP) ? 1 : 0);
}
void F_tile_get_mirror(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    Result_SetReal(r, -1);
    if (TileCount(c, 1, "tilemap_tile_get_mirror() - wrong number of arguments"))
        Result_SetReal(r, (CellArg(a) & TILE_MIRROR) ? 1 : 0);
}
void F_tile_get_rotate(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    Result_SetReal(r, -1);
    if (TileCount(c, 1, "tilemap_tile_get_rotate() - wrong number of arguments"))
        Result_SetReal(r, (CellArg(a) & TILE_ROTATE) ? 1 : 0);
}

float CurrentDepth() {
    // A forced layer depth wins and is used as it is. Otherwise the current draw depth is limited,
    // so 20000 becomes 16000.
    return g_LayerForceDrawDepth ? g_LayerForcedDepth
                                 : std::clamp(Draw_GetDepth(), -kDepthLimit, kDepthLimit);
}

void F_draw_tilemap(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    Result_SetReal(result, -1);
    if (!Count(argc, 3, "draw_tilemap")) return;
    Tilemap* map = Find(args, "draw_tilemap", true);
    if (!map) return;
    // Checked before the coordinates are read, so a map without cells raises an error and draws
    // nothing.
    if (!map->cells) {
        Error_Report("draw_tilemap() - tilemap element corrupted");
        return;
    }
    // The position comes from the arguments; the map's own x and y are not added here.
    const float x = Arg_GetFloat(args, 1);
    const float y = Arg_GetFloat(args, 2);
    Layer_DrawTilemap(nullptr, map, x, y, CurrentDepth());
}

void F_draw_tile(RValue* result, VVObjectBase* self, VVObjectBase*, int32_t argc, RValue* args) {
    Result_SetReal(result, -1);
    if (!Count(argc, 5, "draw_tile")) return;
    // Argument 0 is a tileset, not a tilemap, so a tile can be drawn without any map or layer.
    const CBackground* tileset = Background_Get(Arg_GetInt32(args, 0));
    if (!tileset) {
        RunnerConsole->Output("draw_tile() - couldn't find specified tilemap\n");
        return;
    }
    const uint32_t cell = static_cast<uint32_t>(Arg_GetInt32(args, 1));
    // Compares the plain index bits without the global mask. The cell is passed on whole, so its
    // mirror, flip and rotate bits reach the drawer.
    if ((cell & TILE_INDEX_MASK) >= static_cast<uint32_t>(tileset->tileCount)) {
        RunnerConsole->Output("draw_tile() - tile index outside tile set count\n");
        return;
    }
    const int32_t frame = Arg_GetInt32(args, 2);
    const float x = Arg_GetFloat(args, 3);
    const float y = Arg_GetFloat(args, 4);
    // Depth is chosen in order: the forced layer depth, the calling instance's own depth, then the
    // current draw depth. The last two are limited to the range. The kind is tested before the
    // cast because self need not be an instance.
    float depth = g_LayerForcedDepth;
    if (!g_LayerForceDrawDepth)
        depth = std::clamp(self && self->kind == OBJECT_KIND_INSTANCE
                               ? static_cast<CInstance*>(self)->depth
                               : Draw_GetDepth(),
                           -kDepthLimit, kDepthLimit);
    Tile_DrawSingle(tileset, cell, frame, x, y, depth);
}

} // namespace

// The count given to Builtin_Fixed is the one the handler checks itself, so change both together.
// tilemap_get_global_mask stands without the wrapper, as its handler reads no arguments.
const BuiltinFunction g_TilemapRows[] = {
    {"layer_tilemap_get_id", Builtin_Fixed<1, F_layer_tilemap_get_id>, 1},
    {"layer_tilemap_exists", Builtin_Fixed<2, F_layer_tilemap_exists>, 2},
    {"layer_tilemap_create", Builtin_Fixed<6, F_layer_tilemap_create>, 6},
    {"layer_tilemap_destroy", Builtin_Fixed<1, F_layer_tilemap_destroy>, 1},
    {"tilemap_tileset", Builtin_Fixed<2, F_tilemap_tileset>, 2},
    {"tilemap_x", Builtin_Fixed<2, F_tilemap_x>, 2},
    {"tilemap_y", Builtin_Fixed<2, F_tilemap_y>, 2},
    {"tilemap_set", Builtin_Fixed<4, F_tilemap_set>, 4},
    {"tilemap_set_at_pixel", Builtin_Fixed<4, F_tilemap_set_at_pixel>, 4},
    {"tilemap_get_tileset", Builtin_Fixed<1, F_tilemap_get_tileset>, 1},
    {"tilemap_get_tile_width", Builtin_Fixed<1, F_tilemap_get_tile_width>, 1},
    {"tilemap_get_tile_height", Builtin_Fixed<1, F_tilemap_get_tile_height>, 1},
    {"tilemap_get_width", Builtin_Fixed<1, F_tilemap_get_width>, 1},
    {"tilemap_get_height", Builtin_Fixed<1, F_tilemap_get_height>, 1},
    {"tilemap_set_width", Builtin_Fixed<2, F_tilemap_set_width>, 1},
    {"tilemap_set_height", Builtin_Fixed<2, F_tilemap_set_height>, 1},
    {"tilemap_get_x", Builtin_Fixed<1, F_tilemap_get_x>, 1},
    {"tilemap_get_y", Builtin_Fixed<1, F_tilemap_get_y>, 1},
    {"tilemap_get", Builtin_Fixed<3, F_tilemap_get>, 3},
    {"tilemap_get_at_pixel", Builtin_Fixed<3, F_tilemap_get_at_pixel>, 3},
    {"tilemap_get_cell_x_at_pixel", Builtin_Fixed<3, F_tilemap_get_cell_x_at_pixel>, 3},
    {"tilemap_get_cell_y_at_pixel", Builtin_Fixed<3, F_tilemap_get_cell_y_at_pixel>, 3},
    {"tilemap_clear", Builtin_Fixed<2, F_tilemap_clear>, 2},
    {"draw_tilemap", Builtin_Fixed<3, F_draw_tilemap>, 3},
    {"draw_tile", Builtin_Fixed<5, F_draw_tile>, 5},
    {"tilemap_set_global_mask", Builtin_Fixed<1, F_tilemap_set_global_mask>, 1},
    {"tilemap_get_global_mask", F_tilemap_get_global_mask, 0},
    {"tilemap_set_mask", Builtin_Fixed<2, F_tilemap_set_mask>, 2},
    {"tilemap_get_mask", Builtin_Fixed<1, F_tilemap_get_mask>, 1},
    {"tilemap_get_frame", Builtin_Fixed<1, F_tilemap_get_frame>, 1},
    {"tile_set_empty", Builtin_Fixed<1, F_tile_set_empty>, 1},
    {"tile_set_index", Builtin_Fixed<2, F_tile_set_index>, 2},
    {"tile_set_flip", Builtin_Fixed<2, F_tile_set_flip>, 2},
    {"tile_set_mirror", Builtin_Fixed<2, F_tile_set_mirror>, 2},
    {"tile_set_rotate", Builtin_Fixed<2, F_tile_set_rotate>, 2},
    {"tile_get_empty", Builtin_Fixed<1, F_tile_get_empty>, 1},
    {"tile_get_index", Builtin_Fixed<1, F_tile_get_index>, 1},
    {"tile_get_flip", Builtin_Fixed<1, F_tile_get_flip>, 1},
    {"tile_get_mirror", Builtin_Fixed<1, F_tile_get_mirror>, 1},
    {"tile_get_rotate", Builtin_Fixed<1, F_tile_get_rotate>, 1},
};
// Computed here, where the array's size is known, so that adding a row needs no second edit.
const int32_t g_TilemapRowCount = int32_t(std::size(g_TilemapRows));
