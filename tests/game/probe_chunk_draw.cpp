// The chunk drawing scenario of the game probe. "chunk_draw" builds, in MainMenu, a world of
// two by two chunks from a tile pattern, with a loader whose tile look-up finds the pattern's
// tiles; it prints the tile-set frames of every neighbour mask, neighbours across chunk borders
// and the frames of the pattern's water and wall tiles, runs the chunks' Draw event and saves
// their surfaces to files, prints whether the renderer shows the tile selector in a table of
// cases, then ends the game. The events are called directly so that no step of a loader without
// a camera runs.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "game/link/game_script.h"
#include "game/world/chunk_surfaces.h"
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_id_map.h"
#include "tests/game/game_probe.h"

// Drives the chunk and chunk renderer code by calling its methods and Draw events directly, and
// reports through printed lines and saved pixel files. The chunks live in g_chunks, and the
// helpers reach a tile through it; a tile fetched this way is shared with its chunk, so a frame or
// wall written to it is what the next repaint reads. The steps build on each other: MakeWorld
// fills g_chunks, PrintFrames stores the water and wall frames, PaintWorld makes the first
// surfaces from them, and ProbeRepaint then alters, frees and hands on those surfaces.
// ProbeSelector uses its own renderer, player and single tiles.
GAME_VAR(loading)
GAME_VAR(generating)
GAME_VAR(item_data)
GAME_VAR(tile_data)
GAME_VAR(tile_surface)
GAME_VAR(wall_surface)
GAME_VAR(redraw)
GAME_VAR(verify_cached)
GAME_VAR(loaded_chunks)
GAME_VAR(water_sprite_index)
GAME_VAR(get_tile_at)
GAME_VAR(pixel_x)
GAME_VAR(pixel_y)
GAME_VAR(sprite)
GAME_VAR(water)
GAME_VAR(water_tile_mask)
GAME_VAR(wall_tile)
GAME_VAR(wall_tile_mask)
GAME_VAR(get_neighbor_tile)
GAME_VAR(get_47_tile_index)
GAME_VAR(get_16_tile_index)
GAME_VAR(get_10_tile_index)
GAME_VAR(get_16_tile_wall_index)
GAME_VAR(get_47_tile_water_index)
GAME_VAR(verify_surfaces)
GAME_VAR(redraw_surface)
GAME_VAR(update_tiles)
GAME_VAR(sprinting)
GAME_VAR(selected_tile)
GAME_VAR(selected_hotbar_slot)
GAME_VAR(inv_rows)
GAME_VAR(inventory)
GAME_FUNCTION(instance_create_layer)
GAME_FUNCTION(instance_destroy)
GAME_FUNCTION(json_parse)
GAME_FUNCTION(ds_list_create)
GAME_FUNCTION(surface_create)
GAME_FUNCTION(surface_exists)
GAME_FUNCTION(surface_free)
GAME_FUNCTION(surface_set_target)
GAME_FUNCTION(surface_reset_target)
GAME_FUNCTION(surface_getpixel_ext)
GAME_FUNCTION(draw_clear_alpha)
GAME_FUNCTION(buffer_create)
GAME_FUNCTION(buffer_get_surface)
GAME_FUNCTION(buffer_save)
GAME_FUNCTION(buffer_delete)

namespace {

constexpr int32_t kRoomMainMenu = 1;
constexpr int32_t kNoone = -4;
// The object numbers are passed as they are to instance_create_layer, so they have to match the
// game's object indexes.
constexpr int32_t kLoaderObject = 14;
constexpr int32_t kRendererObject = 15;
constexpr int32_t kChunkObject = 16;
constexpr int32_t kPlayerObject = 103;
constexpr int32_t kTile = 64;
constexpr int32_t kChunkTiles = 8;
// Two chunks of eight tiles a side. The 2 is written out in MakeWorld, TileAt and ChunkOf, and
// kPattern needs 16 rows of 16 characters, so a change of size has to reach all of them.
constexpr int32_t kWorldTiles = 16;
// The world's top-left corner: chunk cell (1, 1) of the loader's grid.
constexpr int32_t kOrigin = 256;
// Sizes the buffer a surface is copied to: 528 * 528 * 4 = 1115136 bytes. It is 16 pixels more
// than the 8 * 64 = 512 a chunk's tiles cover.
constexpr int32_t kSurfaceSide = 528;
// The wall frame given to (6, 0) before a repaint is asked for.
constexpr int32_t kAskedWallFrame = 3;

// The world, a character per tile (the test reads it back from the output):
// . plains  s sand  ~ water  # stone wall (life 3)  2, 1 stone wall at life 2, 1
// % soft wall (life 1)  = wood floor on forest grass  t tilled  T tilled water with a floor
const char* const kPattern[kWorldTiles] = {
    "~~....#2#....~~~", "~.....#1#.....~~", "......###%%.....", "...~.....%......",
    "..~~~~.........=", "..~~.~~..===...=", "..~~~~~~.=.=....", ".....~~~~===.tt.",
    ".....~~~~...s.T.", "..~..~.~~~......", ".~.~...~~.##....", "..~....######...",
    "......==.#.#....", ".....====.......", "~.....==.......~", "~~...........~~~",
};

// What a pattern character puts into a tile. noone as floor or wall means there is none, and kinds
// without a wall carry life -1. Wall 0 is a real wall, so tests for a wall must compare with noone
// and not with zero.
struct TileKind {
    char symbol;
    int32_t sprite, floor;
    bool water;
    int32_t wall, life;
    bool tilled;
};

constexpr TileKind kKinds[] = {
    {'.', 39, kNoone, false, kNoone, -1, false}, {'s', 75, kNoone, false, kNoone, -1, false},
    {'~', 93, kNoone, true, kNoone, -1, false},  {'#', 5, kNoone, false, 7, 3, false},
    {'2', 5, kNoone, false, 7, 2, false},        {'1', 5, kNoone, false, 7, 1, false},
    {'%', 5, kNoone, false, 0, 1, false},        {'=', 38, 89, false, kNoone, -1, false},
    {'t', 39, kNoone, false, kNoone, -1, true},  {'T', 93, 89, true, kNoone, -1, true},
};

// A character missing from kKinds gives the first entry, plains, without any message, so a new
// symbol in the pattern needs its own row in the table.
const TileKind& KindOf(char symbol) {
    for (const TileKind& kind : kKinds)
        if (kind.symbol == symbol) return kind;
    return kKinds[0];
}

// The chunks, row by row: chunk (cx, cy) is g_chunks[cy * 2 + cx].
std::vector<CValue> g_chunks;

// The callers use the result at once without a null check, so the id has to be that of a live
// instance.
VVObjectBase* InstanceOf(const CValue& id) {
    return Instance_FindById(id.Int());
}

void Print(const std::string& name, const CValue& value) {
    Probe_Print(name, value);
}

// Text beyond 511 characters is cut off by snprintf. The values go through C varargs, so strings
// must be passed as char pointers and not as std::string.
std::string Format(const char* format, auto... values) {
    char text[512];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

// Takes world tile coordinates, which must lie in 0 to 15, as nothing is checked here. Tile data
// is indexed column first: (10, 3) is in chunk 0 * 2 + 1 = 1, at [2][3]. All four chunks must have
// been built, since the index counts on their order in g_chunks.
CValue TileAt(int32_t gx, int32_t gy) {
    const CValue chunk = g_chunks[(gy / kChunkTiles) * 2 + gx / kChunkTiles];
    return Game_GetOf(chunk, v_tile_data)[gx % kChunkTiles][gy % kChunkTiles];
}

// The loader's tile look-up over the probe's world: the tile under the pixel, or noone.
GAME_ENTRY_SCRIPT(probe_get_tile_at, "probe.get_tile_at") {
    // Rounding down matters left of and above the world: pixel 200 gives (200 - 256) / 64 =
    // -0.875, which floor makes -1, so noone is returned. A plain cast to integer would give 0 and
    // find a tile of the first column.
    const int32_t gx = int32_t(std::floor((call.Arg(0).Real() - kOrigin) / kTile));
    const int32_t gy = int32_t(std::floor((call.Arg(1).Real() - kOrigin) / kTile));
    if (gx < 0 || gy < 0 || gx >= kWorldTiles || gy >= kWorldTiles) return kNoone;
    return TileAt(gx, gy);
}

// The JSON text of one tile. The pattern is read row first, unlike the tile data it ends up in.
// Both masks start at -1, the value for a frame not worked out yet; PrintFrames replaces them for
// water and walls. Tile (10, 3) gets tile_x 2, tile_y 3, pixel_x 256 + 640 = 896 and pixel_y 256 +
// 192 = 448.
std::string TileJson(const CValue& chunk, int32_t gx, int32_t gy) {
    const TileKind& k = KindOf(kPattern[gy][gx]);
    // The booleans are spelled out as words because JSON has no other form for them; 0 and 1 would
    // be parsed as numbers.
    return Format("{\"chunk\":%d,\"tile_x\":%d,\"tile_y\":%d,\"pixel_x\":%d,\"pixel_y\":%d,"
                  "\"biome\":0,\"sprite\":%d,\"floor_tile\":%d,\"water\":%s,"
                  "\"water_tile_mask\":-1,\"wall_tile\":%d,\"wall_tile_mask\":-1,",
                  chunk.Int(), gx % kChunkTiles, gy % kChunkTiles, kOrigin + gx * kTile,
                  kOrigin + gy * kTile, k.sprite, k.floor, k.water ? "true" : "false", k.wall) +
           Format("\"wall_life\":%d,\"wall_life_regen_ticks\":-1,\"tilled\":%s,\"object\":-4,"
                  "\"object_data\":-4}",
                  k.life, k.tilled ? "true" : "false");
}

// Ties the name a method is called by to the function behind it; MakeChunk walks a table of these
// for every chunk it creates.
struct Binding {
    const NameRef* variable;
    ScriptFunction entry;
};

// The methods under test, bound as the chunk's Create binds them.
const Binding kChunkMethods[] = {
    {&v_get_neighbor_tile, GAME_METHOD_SYMBOL(obj_chunk, get_neighbor_tile)},
    {&v_get_47_tile_index, GAME_METHOD_SYMBOL(obj_chunk, get_47_tile_index)},
    {&v_get_16_tile_index, GAME_METHOD_SYMBOL(obj_chunk, get_16_tile_index)},
    {&v_get_10_tile_index, GAME_METHOD_SYMBOL(obj_chunk, get_10_tile_index)},
    {&v_get_16_tile_wall_index, GAME_METHOD_SYMBOL(obj_chunk, get_16_tile_wall_index)},
    {&v_get_47_tile_water_index, GAME_METHOD_SYMBOL(obj_chunk, get_47_tile_water_index)},
    {&v_verify_surfaces, GAME_METHOD_SYMBOL(obj_chunk, verify_surfaces)},
    {&v_redraw_surface, GAME_METHOD_SYMBOL(obj_chunk, redraw_surface)},
    {&v_update_tiles, GAME_METHOD_SYMBOL(obj_chunk, update_tiles)},
};

// The chunk comes back with its methods bound but with no tiles and no surfaces. MakeWorld adds
// the tiles afterwards; the empty chunk in ProbeRepaint stays as it is here. The surfaces are left
// to the first Draw.
CValue MakeChunk(VVObjectBase* self, double x, double y) {
    const CValue chunk = Game_Call(self, f_instance_create_layer, x, y, "Instances", kChunkObject);
    VVObjectBase* instance = InstanceOf(chunk);
    for (const Binding& b : kChunkMethods)
        Game_BindMethod(instance, *b.variable, b.entry);
    Game_Set(instance, v_tile_data, kNoone);
    Game_Set(instance, v_tile_surface, kNoone);
    Game_Set(instance, v_wall_surface, kNoone);
    return chunk;
}

void MakeWorld(VVObjectBase* self) {
    for (int32_t cy = 0; cy < 2; ++cy) {
        for (int32_t cx = 0; cx < 2; ++cx) {
            // The chunk is created before its tiles because each tile's JSON holds the chunk's id.
            const CValue chunk = MakeChunk(self, kOrigin + cx * kChunkTiles * kTile,
                                           kOrigin + cy * kChunkTiles * kTile);
            std::string json = "[";
            // The outer array runs over columns and the inner one over rows, so the parsed result
            // is read as tile_data[x][y]. For chunk (1, 0), column 2 and row 3 come from pattern
            // tile (10, 3). Swapping the loops would turn each chunk about its diagonal.
            for (int32_t c = 0; c < kChunkTiles; ++c) {
                json += c ? ",[" : "[";
                for (int32_t r = 0; r < kChunkTiles; ++r)
                    json += (r ? "," : "") +
                            TileJson(chunk, cx * kChunkTiles + c, cy * kChunkTiles + r);
                json += "]";
            }
            Game_SetOf(chunk, v_tile_data, Game_Call(self, f_json_parse, json + "]"));
            // Pushed row by row, left to right; TileAt, ChunkOf and the fixed indexes in the
            // probes rely on this order.
            g_chunks.push_back(chunk);
        }
    }
    for (const char* row : kPattern)
        Print("pattern", row);
}

// Every combination of flags, bit i giving argument i.
void PrintIndexTables(VVObjectBase* self, const CValue& chunk) {
    // The mask is not printed, so a reader has to take it from the position of the line: the first
    // index47 line is mask 0, the last is 255. Mask 5 sets arguments 0 and 2.
    for (int32_t k = 0; k < 256; ++k) {
        CValue f[8];
        // The shift binds tighter than the &, so this picks out bit i. The cast hands the method a
        // boolean and not a number.
        for (int32_t i = 0; i < 8; ++i)
            f[i] = bool(k >> i & 1);
        Print("index47", Game_CallMethodOf(self, chunk, v_get_47_tile_index, f[0], f[1], f[2], f[3],
                                           f[4], f[5], f[6], f[7]));
    }
    for (const NameRef* method : {&v_get_16_tile_index, &v_get_10_tile_index}) {
        for (int32_t k = 0; k < 16; ++k) {
            // The label is chosen by comparing addresses, which works because the loop runs over
            // pointers to the two name variables themselves.
            Print(method == &v_get_16_tile_index ? "index16" : "index10",
                  Game_CallMethodOf(self, chunk, *method, bool(k & 1), bool(k & 2), bool(k & 4),
                                    bool(k & 8)));
        }
    }
}

// The same formula as in TileAt, giving the chunk that owns the tile, so that a method is called
// on the chunk whose tile it is given.
int32_t ChunkOf(int32_t gx, int32_t gy) {
    return (gy / kChunkTiles) * 2 + gx / kChunkTiles;
}

void PrintNeighbours(VVObjectBase* self) {
    // Each case is a tile and an offset. {7, 3, 1, 0} steps from chunk 0 to (8, 3) in chunk 1, and
    // {8, 8, -1, -1} goes diagonally from chunk 3 to (7, 7) in chunk 0. {3, 3, 2, -1} and {4, 4,
    // 0, 0} stay inside a chunk. The cases {0, 0, -1, 0}, {5, 0, 0, -1}, {15, 9, 1, 0}, {15, 15,
    // 1, 1} and {12, 15, 0, 1} point outside the world, where the look-up has no tile.
    const int32_t cases[][4] = {{7, 3, 1, 0},  {3, 7, 0, 1},  {7, 7, 1, 1},   {8, 8, -1, -1},
                                {8, 2, -1, 1}, {3, 3, 2, -1}, {4, 4, 0, 0},   {0, 0, -1, 0},
                                {5, 0, 0, -1}, {15, 9, 1, 0}, {15, 15, 1, 1}, {12, 15, 0, 1}};
    for (const auto& c : cases) {
        const CValue found = Game_CallMethodOf(self, g_chunks[ChunkOf(c[0], c[1])],
                                               v_get_neighbor_tile, TileAt(c[0], c[1]), c[2], c[3]);
        std::string at = "none";
        if (found != CValue(kNoone)) {
            // The found tile's own pixel position is turned back into world tile coordinates, so
            // the line shows which tile was returned and not which was asked for: pixel 768 gives
            // (768 - 256) / 64 = 8.
            at = Format("%d %d", (Game_GetOf(found, v_pixel_x).Int() - kOrigin) / kTile,
                        (Game_GetOf(found, v_pixel_y).Int() - kOrigin) / kTile);
        }
        Print("neighbor", Format("%d %d %d %d ", c[0], c[1], c[2], c[3]) + at);
    }
}

// The frames of every water and wall tile, stored in the tiles for drawing; each with whether
// all neighbours were found.
void PrintFrames(VVObjectBase* self) {
    for (int32_t gy = 0; gy < kWorldTiles; ++gy) {
        for (int32_t gx = 0; gx < kWorldTiles; ++gx) {
            const CValue chunk = g_chunks[ChunkOf(gx, gy)];
            const CValue tile = TileAt(gx, gy);
            if (Game_GetOf(tile, v_water).Bool()) {
                // Set again before each call, so that the flag printed below speaks for this tile
                // and not for one handled earlier.
                Game_SetOf(chunk, v_verify_cached, true);
                const CValue frame = Game_CallMethodOf(self, chunk, v_get_47_tile_water_index,
                                                       Game_GetOf(tile, v_sprite), tile);
                Game_SetOf(tile, v_water_tile_mask, frame);
                Print("water_frame", Format("%d %d %d %d", gx, gy, frame.Int(),
                                            int(Game_GetOf(chunk, v_verify_cached).Bool())));
            }
            const CValue wall = Game_GetOf(tile, v_wall_tile);
            // Compared with noone because the soft wall has index 0, which a plain truth test
            // would skip.
            if (wall != CValue(kNoone)) {
                Game_SetOf(chunk, v_verify_cached, true);
                const CValue frame =
                    Game_CallMethodOf(self, chunk, v_get_16_tile_wall_index, wall, tile);
                Game_SetOf(tile, v_wall_tile_mask, frame);
                Print("wall_frame", Format("%d %d %d %d", gx, gy, frame.Int(),
                                           int(Game_GetOf(chunk, v_verify_cached).Bool())));
            }
        }
    }
}

// The event function takes both a self and an other instance; the chunk stands for both. The call
// paints or reuses the chunk's surfaces at once, with no wait for a frame of the game.
void DrawChunk(const CValue& chunk) {
    VVObjectBase* instance = InstanceOf(chunk);
    lfc_Object_obj_chunk_Draw_0(instance, instance);
}

// The surface's pixels, rows top first, in the save area.
void SaveSurface(VVObjectBase* self, const CValue& surface, const std::string& name) {
    // Four bytes a pixel, in a buffer of fixed size (type 0) with alignment 1. The surface must be
    // 528 pixels a side for the file to hold exactly its pixels.
    const CValue buffer = Game_Call(self, f_buffer_create, kSurfaceSide * kSurfaceSide * 4, 0, 1);
    Game_Call(self, f_buffer_get_surface, buffer, surface, 0);
    Game_Call(self, f_buffer_save, buffer, name);
    // Buffers are not garbage collected, so each one is deleted as soon as its file is written.
    Game_Call(self, f_buffer_delete, buffer);
}

// Writes two files per call; "chunk0" gives chunk0_tiles.bin and chunk0_walls.bin. Both surfaces
// must exist, so a Draw has to come first.
void SaveChunk(VVObjectBase* self, const CValue& chunk, const std::string& name) {
    SaveSurface(self, Game_GetOf(chunk, v_tile_surface), name + "_tiles.bin");
    SaveSurface(self, Game_GetOf(chunk, v_wall_surface), name + "_walls.bin");
}

// The top chunks are drawn at water phase 0.5 (first water sprite), the bottom ones at 1.5.
void PaintWorld(VVObjectBase* self, const CValue& loader) {
    for (size_t i = 0; i < g_chunks.size(); ++i) {
        // The phase is set on the loader before the draw, since it is the draw that paints the
        // water. Indexes 0 and 1 are the top row of g_chunks.
        Game_SetOf(loader, v_water_sprite_index, i < 2 ? 0.5 : 1.5);
        DrawChunk(g_chunks[i]);
        Print("redraw", Game_GetOf(g_chunks[i], v_redraw));
        SaveChunk(self, g_chunks[i], "chunk" + std::to_string(i));
    }
}

// Chunk 1's wall surface is noted blank only while a repaint found no wall to paint; its tile
// surface never is.
void ProbeBlankWalls(VVObjectBase* self) {
    const CValue chunk = g_chunks[1];
    // Reads the surfaces from the chunk at each call and keeps no handles, so it reports on
    // whatever surfaces the chunk holds at that moment.
    const auto printBlank = [&chunk](const std::string& name) {
        Print(name, Format("%d %d", int(ChunkSurfaces_Blank(Game_GetOf(chunk, v_tile_surface))),
                           int(ChunkSurfaces_Blank(Game_GetOf(chunk, v_wall_surface)))));
    };
    printBlank("blank_with_walls");
    std::vector<std::pair<CValue, CValue>> walls;
    for (int32_t c = 0; c < kChunkTiles; ++c)
        for (int32_t r = 0; r < kChunkTiles; ++r) {
            const CValue tile = TileAt(kChunkTiles + c, r);
            // Tiles without a wall are stored too, with noone, so the restoring loop can write
            // everything back without a test.
            walls.emplace_back(tile, Game_GetOf(tile, v_wall_tile));
            Game_SetOf(tile, v_wall_tile, kNoone);
        }
    // This draw comes before a repaint is asked for. The walls are gone from the tiles but the
    // surface still shows them, so the line printed next tells whether the note follows the
    // painted pixels or the tile data.
    DrawChunk(chunk);
    printBlank("blank_unpainted");
    Game_CallMethodOf(self, chunk, v_redraw_surface);
    DrawChunk(chunk);
    printBlank("blank_without_walls");
    for (const auto& [tile, wall] : walls)
        Game_SetOf(tile, v_wall_tile, wall);
    // Changing the tiles does not by itself cause a repaint, so one is asked for again once the
    // walls are back.
    Game_CallMethodOf(self, chunk, v_redraw_surface);
    DrawChunk(chunk);
    printBlank("blank_walls_back");
}

// Chunk 0 again: a changed wall frame shows only after a surface was freed, and then on both.
void ProbeRepaint(VVObjectBase* self) {
    const CValue chunk = g_chunks[0];
    // Tile (6, 0) is a stone wall in the pattern, so its frame is visible on the wall surface. The
    // kept files should not show 15 yet, as the surfaces are still valid.
    Game_SetOf(TileAt(6, 0), v_wall_tile_mask, 15);
    DrawChunk(chunk);
    Print("redraw_kept", Game_GetOf(chunk, v_redraw));
    SaveChunk(self, chunk, "kept");
    // Just the tile surface is freed, though the changed frame belongs to the walls; this shows
    // that losing one surface repaints the pair.
    Game_Call(self, f_surface_free, Game_GetOf(chunk, v_tile_surface));
    DrawChunk(chunk);
    Print("redraw_after_free", Game_GetOf(chunk, v_redraw));
    SaveChunk(self, chunk, "repainted");

    // A repaint asked for paints the same surfaces again, once.
    const CValue tiles = Game_GetOf(chunk, v_tile_surface);
    // Both handles are kept past this step: they are compared after the asked repaint and again
    // when chunk 3 takes the surfaces.
    const CValue walls = Game_GetOf(chunk, v_wall_surface);
    Game_SetOf(TileAt(6, 0), v_wall_tile_mask, kAskedWallFrame);
    Game_CallMethodOf(self, chunk, v_redraw_surface);
    Print("verify_after_ask", Game_CallMethodOf(self, chunk, v_verify_surfaces));
    DrawChunk(chunk);
    Print("redraw_asked", Game_GetOf(chunk, v_redraw));
    Print("asked_kept_surfaces",
          Game_GetOf(chunk, v_tile_surface) == tiles && Game_GetOf(chunk, v_wall_surface) == walls);
    SaveChunk(self, chunk, "asked");
    // A second draw with no new request, to show that the request was used up by the first.
    DrawChunk(chunk);
    Print("redraw_after_asked", Game_GetOf(chunk, v_redraw));

    // Frames worked out again unchanged ask for no repaint; a frame not known yet (the wall at
    // (8, 0)) is worked out and repainted.
    Game_CallMethodOf(self, g_chunks[1], v_update_tiles, true);
    DrawChunk(g_chunks[1]);
    Print("redraw_after_same_frames", Game_GetOf(g_chunks[1], v_redraw));
    // -1 is the same "not worked out" value that TileJson writes, here put back on one wall so
    // that update_tiles has a frame to change.
    Game_SetOf(TileAt(kChunkTiles, 0), v_wall_tile_mask, -1);
    Game_CallMethodOf(self, g_chunks[1], v_update_tiles, true);
    DrawChunk(g_chunks[1]);
    Print("redraw_after_stale_frame", Game_GetOf(g_chunks[1], v_redraw));
    SaveChunk(self, g_chunks[1], "updated");

    // Chunk 0's surfaces, given back, are taken by chunk 3 when its own are lost, and painted
    // over whole.
    ChunkSurfaces_GiveBack(self, chunk);
    Print("given_back_tile_surface", Game_GetOf(chunk, v_tile_surface));
    // Uses the handle saved earlier, because the chunk itself may no longer hold it; it tells
    // whether giving back keeps the surface alive for others.
    Print("given_back_surface_exists", Game_Call(self, f_surface_exists, tiles));
    const CValue taker = g_chunks[3];
    // Both of chunk 3's surfaces are freed, so that its draw needs two and can take both of chunk
    // 0's.
    for (const NameRef* surface : {&v_tile_surface, &v_wall_surface})
        Game_Call(self, f_surface_free, Game_GetOf(taker, *surface));
    DrawChunk(taker);
    Print("redraw_taken", Game_GetOf(taker, v_redraw));
    const CValue takenTiles = Game_GetOf(taker, v_tile_surface);
    const CValue takenWalls = Game_GetOf(taker, v_wall_surface);
    // Either order counts, since it does not matter which of the two surfaces becomes the tiles
    // and which the walls.
    Print("taken_surfaces", (takenTiles == tiles && takenWalls == walls) ||
                                (takenTiles == walls && takenWalls == tiles));
    SaveChunk(self, taker, "taken");

    ProbeBlankWalls(self);

    // Well outside the world, whose far edge is at 256 + 16 * 64 = 1280, and with noone as tile
    // data. It checks that Draw and redraw_surface cope with a chunk that has no tiles yet.
    const CValue empty = MakeChunk(self, 4096, 4096);
    DrawChunk(empty);
    Print("empty_redraw", Game_GetOf(empty, v_redraw));
    Print("empty_tile_surface_exists",
          Game_Call(self, f_surface_exists, Game_GetOf(empty, v_tile_surface)));
    Game_CallMethodOf(self, empty, v_redraw_surface);
    // This chunk is not in g_chunks, so the clean-up loop in ChunkDrawRoom would not reach it.
    Game_Call(self, f_instance_destroy, empty);
}

// One situation for the selector. The last three flags default to false, so a row lists them only
// as far as it needs: the no_tile row writes false for sprinting to reach noTile. floor is the
// tile's sprite, not its floor_tile.
struct SelectorCase {
    const char* name;
    int32_t held; // the item in hand (its action is its index), or noone
    bool object, wall, water, tilled;
    int32_t floor;
    bool sprinting = false;
    bool noTile = false;
    bool loading = false;
};

const SelectorCase kSelectorCases[] = {
    {"empty_object", kNoone, true, false, false, false, 75},
    {"empty_bare", kNoone, false, false, false, false, 39},
    {"place_bare", 0, false, false, false, false, 75},
    {"plant_tilled", 1, false, false, false, true, 39},
    {"plant_untilled", 1, false, false, false, false, 39},
    {"floor_bare", 2, false, false, false, false, 75},
    {"till_plains", 3, false, false, false, false, 39},
    {"till_forest", 3, false, false, false, false, 38},
    {"till_spare", 3, false, false, false, false, 34},
    {"till_desert", 3, false, false, false, false, 75},
    {"mine_wall", 4, false, true, false, false, 5},
    {"mine_bare", 4, false, false, false, false, 39},
    {"fish_water", 5, false, false, true, false, 93},
    {"fish_land", 5, false, false, false, false, 39},
    {"boat_water", 8, false, false, true, false, 93},
    {"eat_bare", 6, false, false, false, false, 39},
    {"weapon_wall", 7, false, true, false, false, 5},
    {"lasso_water", 9, false, false, true, false, 93},
    {"weapon_object", 7, true, false, false, false, 39},
    {"sprinting_object", kNoone, true, false, false, false, 39, true},
    {"no_tile", 2, false, false, false, false, 39, false, true},
    {"loading_object", 2, true, false, false, false, 39, false, false, true},
};

// Whether the renderer's Draw put the selector ring around the tile at (64, 64).
bool SelectorShown(VVObjectBase* self, const CValue& renderer, const CValue& target) {
    // The target is cleared to fully transparent before each draw, so a ring from the case before
    // cannot be read again.
    Game_Call(self, f_surface_set_target, target);
    Game_Call(self, f_draw_clear_alpha, 0, 0);
    VVObjectBase* instance = InstanceOf(renderer);
    lfc_Object_obj_chunk_renderer_Draw_0(instance, instance);
    Game_Call(self, f_surface_reset_target);
    // Pixel (58, 58) lies 6 pixels up and left of the tile's corner at (64, 64), outside the tile.
    // The value read includes alpha, so an opaque black pixel would count as drawn too.
    return Game_Call(self, f_surface_getpixel_ext, target, 58, 58).Real() != 0;
}

void ProbeSelector(VVObjectBase* self) {
    std::string items = "[";
    // Item i gets action i, which lets a case name an action simply by the item held.
    for (int32_t action = 0; action <= 10; ++action)
        items += Format("%s{\"item_action\":%d}", action ? "," : "", action);
    Game_SetGlobal(v_item_data, Game_Call(self, f_json_parse, items + "]"));
    const CValue renderer =
        Game_Call(self, f_instance_create_layer, 0, 0, "Instances", kRendererObject);
    const CValue player =
        Game_Call(self, f_instance_create_layer, 0, 0, "Instances", kPlayerObject);
    const CValue target = Game_Call(self, f_surface_create, 200, 200);
    // With slot 0 and one row, the item in hand is the single entry of the inventory built for
    // each case.
    Game_SetOf(player, v_selected_hotbar_slot, 0);
    Game_SetOf(player, v_inv_rows, 1);
    for (const SelectorCase& c : kSelectorCases) {
        const std::string tile =
            Format("{\"pixel_x\":64,\"pixel_y\":64,\"sprite\":%d,\"object\":%d,\"wall_tile\":%d,"
                   "\"water\":%s,\"tilled\":%s}",
                   c.floor, c.object ? 100001 : kNoone, c.wall ? 7 : kNoone,
                   c.water ? "true" : "false", c.tilled ? "true" : "false");
        Game_SetOf(player, v_inventory,
                   Game_Call(self, f_json_parse, Format("[[{\"item_asset\":%d}]]", c.held)));
        Game_SetOf(player, v_selected_tile,
                   c.noTile ? CValue(kNoone) : Game_Call(self, f_json_parse, tile));
        Game_SetOf(player, v_sprinting, c.sprinting);
        // Written for each case and reset after the loop, because the last case leaves it true and
        // that would carry over into the no_player draw.
        Game_SetGlobal(v_loading, c.loading);
        Print("selector", Format("%s %d", c.name, int(SelectorShown(self, renderer, target))));
    }
    Game_SetGlobal(v_loading, false);
    // The player goes before the renderer, so that one more draw can show what the renderer does
    // with no player in the room.
    Game_Call(self, f_instance_destroy, player);
    Print("selector", Format("no_player %d", int(SelectorShown(self, renderer, target))));
    Game_Call(self, f_surface_free, target);
    Game_Call(self, f_instance_destroy, renderer);
}

void ChunkDrawRoom(VVObjectBase* self, int32_t room) {
    // Called with the room's number; rooms other than MainMenu are left alone.
    if (room != kRoomMainMenu) return;
    const CValue loader =
        Game_Call(self, f_instance_create_layer, 0, 0, "Instances", kLoaderObject);
    // A loader's Create starts a new world's screen; nothing of it is wanted here.
    Game_SetGlobal(v_loading, false);
    Game_SetGlobal(v_generating, false);
    // Has to be in place before PrintNeighbours and PrintFrames, whose look-ups across chunk
    // borders go through the loader.
    Game_SetOf(loader, v_get_tile_at, Game_MakeMethod(probe_get_tile_at, InstanceOf(loader)));
    Game_SetOf(loader, v_loaded_chunks, Game_Call(self, f_ds_list_create));
    MakeWorld(self);
    PrintIndexTables(self, g_chunks[0]);
    PrintNeighbours(self);
    PrintFrames(self);
    PaintWorld(self, loader);
    ProbeRepaint(self);
    ProbeSelector(self);
    for (const CValue& chunk : g_chunks) {
        // A repaint is asked for and never drawn, so each chunk is destroyed with its request
        // still open.
        Game_CallMethodOf(self, chunk, v_redraw_surface);
        Game_Call(self, f_instance_destroy, chunk);
    }
    // Destroyed after the chunks, so the loader is still there while they go.
    Game_Call(self, f_instance_destroy, loader);
    Probe_End(self);
}

// The variable exists for its initialiser, which registers the scenario during static
// initialisation, before main runs.
const bool g_registered = Probe_Register({"chunk_draw", ChunkDrawRoom, nullptr});

} // namespace
