// The chunk scenario of the game probe ("chunk"): in the overworld room it makes chunks of its
// own, stands in for the loader's noise and population hooks, and prints the chunks' tile
// records, their walls and their tile ticks, then watches a chunk's Step over a few frames.
#include <cstdio>
#include <string>
#include <vector>

#include "game/link/game_script.h"
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_id_map.h"
#include "tests/game/game_probe.h"

// A name declared here is used below with a v_ prefix for variables and f_ for functions.
// probe_tile and probe_mark are the probe's own members, put on records so that they can be
// recognised later.
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(depth)
GAME_BUILTIN_VAR(object_index)
GAME_VAR(seed_offset)
GAME_VAR(paused)
GAME_VAR(loading)
GAME_VAR(generating)
GAME_VAR(tile_data)
GAME_VAR(tiles_cached)
GAME_VAR(loaded_from_file)
GAME_VAR(was_loaded_from_file)
GAME_VAR(culled_entities)
GAME_VAR(tile_surface)
GAME_VAR(wall_surface)
GAME_VAR(chunk_x)
GAME_VAR(chunk_y)
GAME_VAR(chunk)
GAME_VAR(tile_x)
GAME_VAR(tile_y)
GAME_VAR(pixel_x)
GAME_VAR(pixel_y)
GAME_VAR(biome)
GAME_VAR(sprite)
GAME_VAR(floor_tile)
GAME_VAR(water)
GAME_VAR(water_tile_mask)
GAME_VAR(wall_tile)
GAME_VAR(wall_tile_mask)
GAME_VAR(wall_life)
GAME_VAR(wall_life_regen_ticks)
GAME_VAR(tilled)
GAME_VAR(object)
GAME_VAR(object_data)
GAME_VAR(owning_tile)
GAME_VAR(probe_tile)
GAME_VAR(probe_mark)
GAME_VAR(water_sprite_index)
GAME_VAR(previous_water_sprite_index)
GAME_VAR(get_biome_data_at)
GAME_VAR(extra_population)
GAME_VAR(modify_random_object)
GAME_VAR(all_chunks_update_tiles)
GAME_VAR(continue_generating)
GAME_VAR(redraw_surface)
GAME_VAR(load)
GAME_VAR(save_data)
GAME_VAR(populate)
GAME_VAR(get_tile_at)
GAME_VAR(create_object)
GAME_VAR(set_object_position)
GAME_VAR(set_wall_tile)
GAME_VAR(damage_wall_tile)
GAME_VAR(tick_tiles)
GAME_VAR(update_tiles)
GAME_VAR(verify_cached)
GAME_VAR(get_16_tile_wall_index)
GAME_VAR(get_47_tile_water_index)
GAME_FUNCTION(instance_create_layer)
GAME_FUNCTION(instance_destroy)
GAME_FUNCTION(instance_number)
GAME_FUNCTION(variable_instance_get)
GAME_FUNCTION(variable_struct_names_count)
GAME_FUNCTION(is_method)
GAME_FUNCTION(is_array)
GAME_FUNCTION(room_goto)
GAME_FUNCTION_NAMED(f_new_object, "@@NewObject@@")

namespace {

// GameMaker's noone, which a tile record holds where it has no wall or no object. Zero cannot
// stand for "none", because 0 is used below as a wall type.
constexpr int32_t kNoone = -4;
constexpr int32_t kRoomMainMenu = 1;
constexpr int32_t kRoomOverworld = 2;
constexpr int32_t kObjChunkLoader = 14;
constexpr int32_t kObjChunk = 16;
constexpr int32_t kObjWorldObject = 124;
// The creatures of the spawn table.
const int32_t kCreatures[] = {1, 7, 10, 32};

void Print(const std::string& name, const CValue& value) {
    Probe_Print(name, value);
}

// The noise the stand-in loader answers for one tile of the chunk being populated.
struct TileNoise {
    // Biome index, compared by the probe only through the printed records.
    int32_t biome;
    double walls;
};
using Layout = TileNoise (*)(int32_t column, int32_t row);

// Ground with neither walls nor water, so that later probes can place their own. It is also the
// answer for a request outside the chunk being populated.
TileNoise BeachLayout(int32_t, int32_t) {
    return {7, 0};
}
TileNoise RiverLayout(int32_t, int32_t) {
    return {6, 0.9};
}
// Columns: River; Forest at its wall threshold; Plains within the tolerance of it; Plains below
// it; Caves with walls in the upper half; Beach; Forest; Deep Forest.
TileNoise MixedLayout(int32_t column, int32_t row) {
    switch (column) {
    case 0:
        return {6, 0.9};
    case 1:
        return {2, 0.7};
    case 2:
        // 0.699995 is 0.000005 short of 0.7, inside GameMaker's default comparison tolerance of
        // 0.00001. The 0.69 of the next column is 0.01 short and falls outside it.
        return {0, 0.699995};
    case 3:
        return {0, 0.69};
    case 4:
        return {10, row < 4 ? 0.5 : 0.4};
    case 5:
        return {7, 0.9};
    case 6:
        return {2, 0.1};
    default:
        return {3, 0.1};
    }
}

// Set only while PopulatedChunk runs populate. When it is null, probe_biome_data answers with
// beach noise and records no seed.
Layout g_layout = nullptr;
// Pixel corner of the chunk being populated, used to turn a noise request back into a column and
// row.
double g_originX = 0, g_originY = 0;
// The last request as it arrived, before any scaling; ProbeLookUp prints it.
double g_askedX = 0, g_askedY = 0;
// Per tile of the populated chunk: seed_offset when its noise was asked for.
double g_seedAtNoise[8][8];
// Tile indices, column * 8 + row, in the order the extra_population hook saw them. PopulatedChunk
// clears the list, so it describes the latest chunk alone.
std::vector<int32_t> g_extraOrder;
double g_seedAtLastExtra = 0;
// Unlike g_extraOrder, this and the counters below are not reset between chunks. Readers either
// want the running total or take a difference.
int32_t g_extraMismatches = 0;
int32_t g_modified = 0;
int32_t g_allUpdates = 0;
int32_t g_redraws = 0;
int32_t g_loads = 0;

// Answers a noise request from the current layout. Requests come in chunk units of 512 pixels:
// with the origin at x 2048, a request for 4.375 is pixel 2240, 192 pixels into the chunk, hence
// column 3.
GAME_ENTRY_SCRIPT(probe_biome_data, "probe_biome_data") {
    g_askedX = call.Arg(0).Real();
    g_askedY = call.Arg(1).Real();
    const int32_t column = int32_t((g_askedX * 512 - g_originX) / 64);
    const int32_t row = int32_t((g_askedY * 512 - g_originY) / 64);
    const bool inside = g_layout && column >= 0 && column < 8 && row >= 0 && row < 8;
    const TileNoise noise = inside ? g_layout(column, row) : BeachLayout(0, 0);
    // Overwritten by the next populated chunk that has a layout, so ProbePopulation must print
    // these before it makes its river chunk.
    if (inside) g_seedAtNoise[column][row] = Game_GetGlobal(v_seed_offset).Real();
    // Names and values alternate in one flat list, and the count passed on is the list's length,
    // 12 for these six members. A new member needs both entries. probe_tile travels with the
    // record so that probe_extra_population can tell which tile it was made for.
    std::vector<CValue> members = {"biome",     noise.biome, "temperature", 0.5,
                                   "elevation", 0.5,         "walls",       noise.walls,
                                   "rarity",    0.5,         "probe_tile",  column * 8 + row};
    return Game_CallArgs(call.self, f_new_object, int32_t(members.size()), members.data());
}

// Each tile in order, with the noise record that was made for it.
GAME_ENTRY_SCRIPT(probe_extra_population, "probe_extra_population") {
    const CValue tile = call.Arg(0);
    // Built the same way as probe_tile in the noise record, so the two are equal when a tile is
    // handed over with its own noise. Tile (3, 2) gives 26 on both sides.
    const int32_t index = Game_GetOf(tile, v_tile_x).Int() * 8 + Game_GetOf(tile, v_tile_y).Int();
    g_extraOrder.push_back(index);
    g_seedAtLastExtra = Game_GetGlobal(v_seed_offset).Real();
    if (Game_GetOf(call.Arg(1), v_probe_tile) != CValue(index)) ++g_extraMismatches;
    return CValue();
}

GAME_ENTRY_SCRIPT(probe_save_data, "probe_save_data") {
    // The struct names the object index of the instance the method is bound to. ProbePopulation
    // prints it next to the index of the object on the tile, so state saved from another kind of
    // object would show.
    std::vector<CValue> members = {"object", Game_GetBuiltin(call.self, v_object_index)};
    return Game_CallArgs(call.self, f_new_object, int32_t(members.size()), members.data());
}

// Gives the new object a save_data of its own, so that its state can be told apart.
GAME_ENTRY_SCRIPT(probe_modify_random_object, "probe_modify_random_object") {
    ++g_modified;
    const CValue object = Game_GetOf(call.Arg(0), v_object);
    CInstance* instance = Instance_FindById(object.Int());
    // The method has to be bound to the instance itself, as probe_save_data reads object_index
    // from its self. An id that finds no instance is counted above but left unbound.
    if (instance) Game_BindMethod(instance, v_save_data, probe_save_data);
    return CValue();
}

GAME_ENTRY_SCRIPT(probe_all_chunks_update_tiles, "probe_all_chunks_update_tiles") {
    ++g_allUpdates;
    return CValue();
}

// The world is the probe's own: a frame that sets the generating flag must not let the loader
// finish a generation of its own and clear the flag again.
GAME_ENTRY_SCRIPT(probe_continue_generating, "probe_continue_generating") {
    return CValue();
}

GAME_ENTRY_SCRIPT(probe_redraw_surface, "probe_redraw_surface") {
    ++g_redraws;
    return CValue();
}

// Frame stand-ins: they count their calls, return a value made of their arguments and, when
// asked, report a missing neighbour as the real ones do.
int32_t g_frameCalls = 0;
// Raised only around the last run in ProbeUpdateTiles and lowered straight after it.
bool g_neighbourMissing = false;

CValue FakeFrame(const CScriptCall& call) {
    ++g_frameCalls;
    if (g_neighbourMissing) Game_Set(call.self, v_verify_cached, false);
    const CValue tile = call.Arg(1);
    // Packs the arguments into one readable number: a first argument of 7 for tile (3, 3) gives
    // 733. Columns and rows run from 0 to 7, so each keeps a decimal digit to itself and a wrong
    // tile is visible in the output.
    return call.Arg(0).Real() * 100 + Game_GetOf(tile, v_tile_x).Real() * 10 +
           Game_GetOf(tile, v_tile_y).Real();
}

GAME_ENTRY_SCRIPT(probe_wall_frame, "probe_wall_frame") {
    return FakeFrame(call);
}

GAME_ENTRY_SCRIPT(probe_water_frame, "probe_water_frame") {
    return FakeFrame(call);
}

// Takes the place of the step chunk's load method. ChunkStep reads the counter as the sign that
// the chunk's Step has run.
GAME_ENTRY_SCRIPT(probe_load, "probe_load") {
    ++g_loads;
    return CValue();
}

// Must run before the first PopulatedChunk, since populate gets its noise through these hooks.
// They are set on the loader object and stay in place for the rest of the scenario.
void StandInForTheLoader() {
    const CValue loader = kObjChunkLoader;
    Game_SetOf(loader, v_get_biome_data_at, Game_MakeMethod(probe_biome_data, nullptr));
    Game_SetOf(loader, v_extra_population, Game_MakeMethod(probe_extra_population, nullptr));
    Game_SetOf(loader, v_modify_random_object,
               Game_MakeMethod(probe_modify_random_object, nullptr));
    Game_SetOf(loader, v_all_chunks_update_tiles,
               Game_MakeMethod(probe_all_chunks_update_tiles, nullptr));
    Game_SetOf(loader, v_continue_generating, Game_MakeMethod(probe_continue_generating, nullptr));
    // Both indices start on the same frame, so ticks see no turn of the water until ProbeTicks
    // sets them apart.
    Game_SetOf(loader, v_water_sprite_index, 0);
    Game_SetOf(loader, v_previous_water_sprite_index, 0);
}

// Replaces redraw_surface before anything else touches the chunk, so that redraws are counted from
// the start, those during populate included.
CValue NewChunk(VVObjectBase* self, double x, double y) {
    const CValue chunk = Game_Call(self, f_instance_create_layer, x, y, "Instances", kObjChunk);
    Game_SetOf(chunk, v_redraw_surface, Game_MakeMethod(probe_redraw_surface, nullptr));
    return chunk;
}

// The layout and origin have to be in place before populate, because probe_biome_data reads them
// while it runs. Clearing the layout afterwards keeps later requests from being taken for tiles of
// this chunk.
CValue PopulatedChunk(VVObjectBase* self, double x, double y, Layout layout) {
    const CValue chunk = NewChunk(self, x, y);
    g_layout = layout;
    g_originX = x;
    g_originY = y;
    g_extraOrder.clear();
    Game_CallMethodOf(self, chunk, v_populate);
    g_layout = nullptr;
    return chunk;
}

// The first index is the column and the second the row; swapping them would pass unnoticed on
// uniform layouts but not on the mixed one.
CValue TileOf(const CValue& chunk, int32_t column, int32_t row) {
    return Game_GetOf(chunk, v_tile_data)[column][row];
}

// Seventeen significant digits are enough to tell any two doubles apart, so a tiny difference in a
// result reaches the output. Whole numbers stay short, while 0.1 prints as 0.10000000000000001.
std::string Number(const CValue& v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", v.Real());
    return text;
}

// A fresh chunk: its fields, and a method in each of the 25 method variables.
void ProbeCreate(VVObjectBase* self) {
    // Created directly and not through NewChunk, which would already have replaced one of the
    // methods under test.
    const CValue chunk = Game_Call(self, f_instance_create_layer, 100, 200, "Instances", kObjChunk);
    for (const NameRef* field :
         {&v_depth, &v_loaded_from_file, &v_was_loaded_from_file, &v_chunk_x, &v_chunk_y,
          &v_tile_data, &v_tiles_cached, &v_tile_surface, &v_wall_surface})
        Print(std::string("create_") + field->name, Game_GetOf(chunk, *field));
    const CValue culled = Game_GetOf(chunk, v_culled_entities);
    Print("create_culled_is_array", Game_Call(self, f_is_array, culled));
    Print("create_culled_length", culled.Length());
    int32_t methods = 0;
    // The names are passed as strings and must match the game's spelling exactly. A name that
    // holds no method lowers the total without saying which one it was.
    for (const char* name : {"get_biome_data_at",
                             "populate",
                             "extra_population",
                             "random_object",
                             "create_object",
                             "set_object_position",
                             "get_tile_at",
                             "deactivate_objects",
                             "set_wall_tile",
                             "activate_objects",
                             "load",
                             "save_tile_object_data",
                             "save_entites",
                             "break_wall_tile",
                             "damage_wall_tile",
                             "update_tiles",
                             "tick_tiles",
                             "verify_surfaces",
                             "redraw_surface",
                             "get_neighbor_tile",
                             "get_47_tile_index",
                             "get_16_tile_index",
                             "get_10_tile_index",
                             "get_16_tile_wall_index",
                             "get_47_tile_water_index"})
        methods +=
            Game_Call(self, f_is_method, Game_Call(self, f_variable_instance_get, chunk, name))
                .Bool();
    Print("create_methods", methods);
    // Its Step would index the tiles it never got.
    Game_Call(self, f_instance_destroy, chunk);
}

// Look-ups on a chunk whose corner is (768, 256), and the position helpers.
void ProbeLookUp(VVObjectBase* self) {
    const CValue chunk = PopulatedChunk(self, 768, 256, RiverLayout);
    // The chunk spans x from 768 up to 1280 and y from 256 up to 768. The points stand on both
    // sides of the left, right and bottom edges. The last one lies 232.5 and 344 pixels in, which
    // is column 3, row 5.
    const double points[][2] = {{768, 256}, {1279.9, 256}, {1280, 256},  {767.9, 256},
                                {800, 767}, {800, 768},    {1000.5, 600}};
    for (const auto& p : points) {
        const CValue tile = Game_CallMethodOf(self, chunk, v_get_tile_at, p[0], p[1]);
        const std::string at = Number(p[0]) + "_" + Number(p[1]);
        // Noone has no members, so this test must come before tile_x and tile_y are read.
        if (tile == CValue(kNoone)) {
            Print("lookup_" + at, "noone");
            continue;
        }
        Print("lookup_" + at,
              Number(Game_GetOf(tile, v_tile_x)) + "," + Number(Game_GetOf(tile, v_tile_y)));
    }
    // The record handed out is the one in tile_data.
    Game_SetOf(Game_CallMethodOf(self, chunk, v_get_tile_at, 900, 300), v_probe_mark, 7);
    // The point (900, 300) is 132 and 44 pixels into the chunk, so it belongs to column 2, row 0.
    // The mark shows up here only if the look-up gave out the stored record and not a copy.
    Print("lookup_shared_mark", Game_GetOf(TileOf(chunk, 2, 0), v_probe_mark));
    Game_CallMethodOf(self, chunk, v_get_biome_data_at, 1056, 544);
    // Shows the units in which the chunk passes a position on to the loader's hook. In units of
    // 512 pixels, (1056, 544) is 2.0625 and 1.0625.
    Print("biome_asked_x", g_askedX);
    Print("biome_asked_y", g_askedY);
    // The fractional position would reveal rounding or snapping to the tile grid.
    const CValue made =
        Game_CallMethodOf(self, chunk, v_create_object, 100.5, 200.25, kObjWorldObject);
    Print("create_object_x", Game_GetOf(made, v_x));
    Print("create_object_y", Game_GetOf(made, v_y));
    Print("create_object_index", Game_GetOf(made, v_object_index));
    // The tile at (1024, 512) is column 4, row 4 of this chunk.
    const CValue tile = TileOf(chunk, 4, 4);
    // The object still stands at (100.5, 200.25), so a move to the tile is plain in the two prints
    // that follow.
    Game_SetOf(tile, v_object, made);
    Game_CallMethodOf(self, chunk, v_set_object_position, tile);
    Print("set_position_x", Game_GetOf(made, v_x));
    Print("set_position_y", Game_GetOf(made, v_y));
    // With noone on the tile the helper has no object to place. The x printed next should repeat
    // the earlier one.
    Game_SetOf(tile, v_object, kNoone);
    Game_CallMethodOf(self, chunk, v_set_object_position, tile);
    Print("set_position_noone_x", Game_GetOf(made, v_x));
}

int32_t CreatureCount(VVObjectBase* self, int32_t object) {
    return Game_Call(self, f_instance_number, object).Int();
}

// Every record of a chunk of mixed biomes, with the draws made before each tile's object.
void ProbePopulation(VVObjectBase* self) {
    // The room may already hold creatures of these kinds, so the counts before populate are
    // subtracted and the output tells what this chunk added.
    int32_t before[4];
    for (int32_t k = 0; k < 4; ++k)
        before[k] = CreatureCount(self, kCreatures[k]);
    const double x = 2048, y = 1024;
    const CValue chunk = PopulatedChunk(self, x, y, MixedLayout);
    // Caught by the extra_population hook at the last tile it saw. The difference from the next
    // value is what was drawn after the tiles were done.
    Print("pop_seed_before_creature", g_seedAtLastExtra);
    Print("pop_seed_after", Game_GetGlobal(v_seed_offset));
    for (int32_t k = 0; k < 4; ++k)
        Print("pop_creature_" + std::to_string(kCreatures[k]),
              CreatureCount(self, kCreatures[k]) - before[k]);
    // A running total since the scenario began, so objects made while ProbeLookUp populated its
    // chunk would count too.
    Print("pop_modified", g_modified);
    Print("pop_extra_count", int32_t(g_extraOrder.size()));
    int32_t outOfOrder = 0;
    // The k-th entry must be k, which means that rows run inside columns. Walking row by row would
    // start 0, 8, 16 and count as out of order.
    for (size_t k = 0; k < g_extraOrder.size(); ++k)
        outOfOrder += g_extraOrder[k] != int32_t(k);
    Print("pop_extra_out_of_order", outOfOrder);
    Print("pop_extra_mismatches", g_extraMismatches);
    for (int32_t i = 0; i < 8; ++i) {
        for (int32_t j = 0; j < 8; ++j) {
            const CValue tile = TileOf(chunk, i, j);
            const CValue object = Game_GetOf(tile, v_object);
            const CValue data = Game_GetOf(tile, v_object_data);
            // One line per tile: the numeric fields in the order listed, whether the chunk link
            // points back here, the object's index, the index in its saved data, the number of
            // members, and the seed when the noise was asked for. Adding a field changes every
            // line of the expected output.
            std::string fields;
            for (const NameRef* field :
                 {&v_tile_x, &v_tile_y, &v_pixel_x, &v_pixel_y, &v_biome, &v_sprite, &v_floor_tile,
                  &v_water, &v_water_tile_mask, &v_wall_tile, &v_wall_tile_mask, &v_wall_life,
                  &v_wall_life_regen_ticks, &v_tilled})
                fields += Number(Game_GetOf(tile, *field)) + " ";
            fields += std::string(Game_GetOf(tile, v_chunk) == chunk ? "1" : "0") + " ";
            fields +=
                (object == CValue(kNoone) ? "-4" : Number(Game_GetOf(object, v_object_index))) +
                " ";
            fields += (data == CValue(kNoone) ? "-4" : Number(Game_GetOf(data, v_object))) + " ";
            // The count catches a member that was added to or dropped from the record without
            // being in the list above.
            fields += Number(Game_Call(self, f_variable_struct_names_count, tile)) + " ";
            fields += Number(g_seedAtNoise[i][j]);
            Print("pop_tile_" + std::to_string(i) + "_" + std::to_string(j), fields);
        }
    }
    // A chunk of water: no walls, no objects and not one draw.
    const CValue seed = Game_GetGlobal(v_seed_offset);
    const CValue river = PopulatedChunk(self, x, y + 512, RiverLayout);
    // One draw moves seed_offset on by 999, so the division turns the change into a number of
    // draws: a change of 2997 would print 3.
    Print("river_draws", (Game_GetGlobal(v_seed_offset).Real() - seed.Real()) / 999);
    int32_t walls = 0, objects = 0, water = 0;
    for (int32_t i = 0; i < 8; ++i) {
        for (int32_t j = 0; j < 8; ++j) {
            const CValue tile = TileOf(river, i, j);
            // The comparison adds 1 or 0, so the sums are tile counts out of 64.
            walls += Game_GetOf(tile, v_wall_tile) != CValue(kNoone);
            objects += Game_GetOf(tile, v_object) != CValue(kNoone);
            water += Game_GetOf(tile, v_water).Bool();
        }
    }
    Print("river_walls", walls);
    Print("river_objects", objects);
    Print("river_water", water);
    Print("river_extra_count", int32_t(g_extraOrder.size()));
}

// What walls set going: surface redraws, the loader's all-chunk updates and seed_offset.
struct Counts {
    int32_t redraws, updates;
    double seed;
};
// A snapshot to be taken right before the action under test. PrintWall subtracts it, so work done
// in between would be charged to the action.
Counts Now() {
    return {g_redraws, g_allUpdates, Game_GetGlobal(v_seed_offset).Real()};
}
// The tile's wall fields and the counts since the action began, as one line.
void PrintWall(const std::string& name, const CValue& chunk, const CValue& tile,
               const Counts& since) {
    const Counts now = Now();
    Print(name, Number(Game_GetOf(tile, v_wall_tile)) + " " +
                    Number(Game_GetOf(tile, v_wall_life)) + " " +
                    Number(Game_GetOf(tile, v_wall_tile_mask)) + " " +
                    Number(Game_GetOf(tile, v_wall_life_regen_ticks)) + " " +
                    Number(Game_GetOf(chunk, v_tiles_cached)) + " " +
                    std::to_string(now.redraws - since.redraws) + " " +
                    std::to_string(now.updates - since.updates) + " " +
                    Number((now.seed - since.seed) / 999));
}

// Calls the tick method directly, so that a hundred ticks pass within a single frame and the
// chunk's own Step does not run between them.
void Tick(VVObjectBase* self, const CValue& chunk, int32_t times) {
    for (int32_t k = 0; k < times; ++k)
        Game_CallMethodOf(self, chunk, v_tick_tiles);
}

// Placing, hitting, breaking and healing walls: each line is wall_tile, wall_life,
// wall_tile_mask, wall_life_regen_ticks, tiles_cached, then the redraws, the loader updates and
// the draws made since the step before.
void ProbeWalls(VVObjectBase* self) {
    const CValue chunk = PopulatedChunk(self, 3072, 1024, BeachLayout);
    const CValue bare = TileOf(chunk, 0, 0);
    Counts c = Now();
    // A hit on a tile without a wall; the line shows whether the fields or the counters react at
    // all.
    Game_CallMethodOf(self, chunk, v_damage_wall_tile, bare);
    PrintWall("wall_hit_bare", chunk, bare, c);

    const CValue stone = TileOf(chunk, 1, 1);
    // The cache flag and the mask get values that differ from those of a reset. Otherwise the
    // output could not tell a field the call cleared from one that was never filled.
    Game_SetOf(chunk, v_tiles_cached, true);
    Game_SetOf(stone, v_wall_tile_mask, 5);
    c = Now();
    Game_CallMethodOf(self, chunk, v_set_wall_tile, stone, 7);
    PrintWall("wall_set_7", chunk, stone, c);
    for (int32_t hit = 1; hit <= 3; ++hit) {
        // Set up again before each hit, so that every line tells what that one hit did to the mask
        // and the cache flag.
        Game_SetOf(stone, v_wall_tile_mask, 9);
        Game_SetOf(chunk, v_tiles_cached, true);
        c = Now();
        Game_CallMethodOf(self, chunk, v_damage_wall_tile, stone);
        PrintWall("wall_7_hit_" + std::to_string(hit), chunk, stone, c);
    }

    const CValue dirt = TileOf(chunk, 2, 2);
    Game_CallMethodOf(self, chunk, v_set_wall_tile, dirt, 0);
    // The snapshot is taken after the wall was placed, so the counters read 0 and the line is
    // about the tile's fields alone.
    PrintWall("wall_set_0", chunk, dirt, Now());
    c = Now();
    Game_CallMethodOf(self, chunk, v_damage_wall_tile, dirt);
    PrintWall("wall_0_hit", chunk, dirt, c);

    // Healing, one chunk per case so that no other wall heals in the counted ticks.
    const CValue healing = PopulatedChunk(self, 3072, 1536, BeachLayout);
    const CValue hurt = TileOf(healing, 3, 3);
    Game_CallMethodOf(self, healing, v_set_wall_tile, hurt, 7);
    Game_CallMethodOf(self, healing, v_damage_wall_tile, hurt);
    c = Now();
    // Stops one tick short of 120 and then takes the last tick alone, so the exact tick of healing
    // is pinned down.
    Tick(self, healing, 119);
    PrintWall("heal_119", healing, hurt, c);
    c = Now();
    Tick(self, healing, 1);
    PrintWall("heal_120", healing, hurt, c);
    c = Now();
    // Five further ticks show whether the timer rests once the wall has healed.
    Tick(self, healing, 5);
    PrintWall("heal_after", healing, hurt, c);

    Game_CallMethodOf(self, healing, v_damage_wall_tile, hurt);
    // The second hit comes 100 ticks after the first. Had the first timer run on, its 120th tick
    // would come 20 ticks after the second hit, well inside the 119 ticks that follow.
    Tick(self, healing, 100);
    Game_CallMethodOf(self, healing, v_damage_wall_tile, hurt);
    c = Now();
    Tick(self, healing, 119);
    PrintWall("heal_two_hits_119", healing, hurt, c);
    // The snapshot is not renewed here, so the counters on the next line cover all 120 ticks since
    // the second hit.
    Tick(self, healing, 1);
    PrintWall("heal_two_hits_120", healing, hurt, c);

    const CValue idle = PopulatedChunk(self, 3072, 2048, BeachLayout);
    const CValue stuck = TileOf(idle, 5, 5);
    Game_CallMethodOf(self, idle, v_set_wall_tile, stuck, 7);
    // A wall with its life set to 1 but no timer running: the five ticks show whether a timer of 0
    // is left alone.
    Game_SetOf(stuck, v_wall_life, 1);
    Game_SetOf(stuck, v_wall_life_regen_ticks, 0);
    c = Now();
    Tick(self, idle, 5);
    PrintWall("heal_idle", idle, stuck, c);

    // A world file's defaults: life 1, timer 1.
    const CValue restored = PopulatedChunk(self, 3072, 2560, BeachLayout);
    const CValue strong = TileOf(restored, 6, 6);
    const CValue weak = TileOf(restored, 6, 5);
    Game_CallMethodOf(self, restored, v_set_wall_tile, strong, 7);
    Game_CallMethodOf(self, restored, v_set_wall_tile, weak, 0);
    // Written after set_wall_tile, as that call fills in the life and the timer itself.
    for (const CValue* tile : {&strong, &weak}) {
        Game_SetOf(*tile, v_wall_life, 1);
        Game_SetOf(*tile, v_wall_life_regen_ticks, 1);
    }
    c = Now();
    Tick(self, restored, 1);
    // Both walls are ticked together and share one snapshot, so the counters on these two lines
    // are the same totals for the pair.
    PrintWall("restored_7", restored, strong, c);
    PrintWall("restored_0", restored, weak, c);
}

// Ticks keep objects on their tiles, forget destroyed ones and follow the water frame.
void ProbeTicks(VVObjectBase* self) {
    const CValue chunk = PopulatedChunk(self, 4096, 1024, BeachLayout);
    const CValue kept =
        Game_Call(self, f_instance_create_layer, 0, 0, "Instances", kObjWorldObject);
    const CValue gone =
        Game_Call(self, f_instance_create_layer, 0, 0, "Instances", kObjWorldObject);
    // Column 3, row 2 of this chunk has its corner at (4288, 1152), far from (0, 0) where the
    // object was created.
    const CValue home = TileOf(chunk, 3, 2);
    Game_SetOf(home, v_object, kept);
    // Lets the record be recognised through the object's owning_tile after the tick.
    Game_SetOf(home, v_probe_mark, 11);
    Game_SetOf(TileOf(chunk, 5, 6), v_object, gone);
    // The tile keeps the id of an instance that no longer exists, which is the state the tick has
    // to clear up.
    Game_Call(self, f_instance_destroy, gone);
    Tick(self, chunk, 1);
    Print("tick_object_x", Game_GetOf(kept, v_x));
    Print("tick_object_y", Game_GetOf(kept, v_y));
    Print("tick_owning_mark", Game_GetOf(Game_GetOf(kept, v_owning_tile), v_probe_mark));
    Print("tick_gone_object", Game_GetOf(TileOf(chunk, 5, 6), v_object));
    Print("tick_kept_object_is_kept", Game_GetOf(home, v_object) == kept);
    // Moved away a second time, to see that the tick holds the object in place again and does not
    // do so only once.
    Game_SetOf(kept, v_x, 5);
    Game_SetOf(kept, v_y, 5);
    Tick(self, chunk, 1);
    Print("tick_again_x", Game_GetOf(kept, v_x));
    Print("tick_again_y", Game_GetOf(kept, v_y));

    const CValue river = PopulatedChunk(self, 4096, 1536, RiverLayout);
    const CValue loader = kObjChunkLoader;
    // The whole part of 1.5 is 1, the same as the previous index, so the water is still on its old
    // frame.
    Game_SetOf(loader, v_water_sprite_index, 1.5);
    Game_SetOf(loader, v_previous_water_sprite_index, 1);
    int32_t redraws = g_redraws;
    Tick(self, river, 1);
    Print("water_same_frame_redraws", g_redraws - redraws);
    // The whole part is now 0 against a previous 1, as when the animation wraps round to its
    // start.
    Game_SetOf(loader, v_water_sprite_index, 0.0333);
    redraws = g_redraws;
    Tick(self, river, 1);
    Print("water_new_frame_redraws", g_redraws - redraws);
    // The beach chunk holds no water: the turning step leaves it alone.
    Game_SetOf(loader, v_water_sprite_index, 1.0333);
    // Again a change of whole frame, from 0 to 1, so the absence of water is what sets this case
    // apart from the river's.
    Game_SetOf(loader, v_previous_water_sprite_index, 0);
    redraws = g_redraws;
    Tick(self, chunk, 1);
    Print("dry_new_frame_redraws", g_redraws - redraws);
    Game_SetOf(loader, v_continue_generating, Game_MakeMethod(probe_continue_generating, nullptr));
    // Puts the indices back in step, so that no turn of the water is left over for the chunks made
    // later.
    Game_SetOf(loader, v_water_sprite_index, 0);
    Game_SetOf(loader, v_previous_water_sprite_index, 0);
}

// Which frames update_tiles recomputes: two walls and two water tiles, one of each on the
// border. Each line: the frame calls, the redraws, tiles_cached and the four frames.
void ProbeUpdateTiles(VVObjectBase* self) {
    const CValue chunk = PopulatedChunk(self, 5120, 1024, BeachLayout);
    // Replaced on this chunk alone, so the recomputed frames are the packed numbers of FakeFrame
    // and can be traced to their tile.
    Game_SetOf(chunk, v_get_16_tile_wall_index, Game_MakeMethod(probe_wall_frame, nullptr));
    Game_SetOf(chunk, v_get_47_tile_water_index, Game_MakeMethod(probe_water_frame, nullptr));
    const CValue tiles[] = {TileOf(chunk, 0, 0), TileOf(chunk, 3, 3), TileOf(chunk, 4, 4),
                            TileOf(chunk, 7, 5)};
    Game_CallMethodOf(self, chunk, v_set_wall_tile, tiles[0], 7);
    Game_CallMethodOf(self, chunk, v_set_wall_tile, tiles[1], 0);
    // The beach layout gives no water, so two tiles are turned into water by hand.
    for (const CValue& water : {tiles[2], tiles[3]}) {
        Game_SetOf(water, v_water, true);
        Game_SetOf(water, v_sprite, 93);
    }
    // Runs update_tiles once and prints what it changed. An undefined force means calling with no
    // argument at all, which is a different case from passing false.
    auto run = [&](const std::string& name, const CValue& force) {
        const int32_t calls = g_frameCalls, redraws = g_redraws;
        if (force.IsUndefined())
            Game_CallMethodOf(self, chunk, v_update_tiles);
        else
            Game_CallMethodOf(self, chunk, v_update_tiles, force);
        std::string line = std::to_string(g_frameCalls - calls) + " " +
                           std::to_string(g_redraws - redraws) + " " +
                           Number(Game_GetOf(chunk, v_tiles_cached));
        // The first two tiles are the walls and the last two the water, so the index picks which
        // mask to read. The order of the tiles array must be kept.
        for (int32_t k = 0; k < 4; ++k)
            line +=
                " " + Number(Game_GetOf(tiles[k], k < 2 ? v_wall_tile_mask : v_water_tile_mask));
        Print(name, line);
    };
    run("update_first", CValue());
    run("update_forced_cached", true);
    // One inner wall loses its frame while the other tiles keep theirs, so the line tells which
    // frames an unforced update works out again.
    Game_SetOf(tiles[1], v_wall_tile_mask, -1);
    run("update_inner_unknown", false);
    // Clears the cache flag first, so that its value on the next line comes from this run and not
    // from an earlier one.
    Game_SetOf(chunk, v_tiles_cached, false);
    g_neighbourMissing = true;
    run("update_missing_neighbour", CValue());
    g_neighbourMissing = false;
}

// The Step over real frames: a chunk flagged as loaded from file, a wall on a world file's
// defaults and an object off its tile; first paused, then running, then while generating.
CValue g_stepChunk;
CValue g_stepObject;
// 0 is idle, 1 paused, 2 running and 3 generating. PrepareStep starts it, and ChunkStep moves it
// on and ends it.
int32_t g_stepPhase = 0;
// The load count when the current phase began. It is 0 throughout the paused phase.
int32_t g_loadsAtRun = 0;

// Puts back the values a chunk's Step may change: the wall's life and timer, the object's place
// and the depth. With the timer at 1 a single tick is enough to show healing, and the object
// stands away from its tile.
void ResetStepChunk() {
    const CValue wall = TileOf(g_stepChunk, 2, 3);
    Game_SetOf(wall, v_wall_life, 1);
    Game_SetOf(wall, v_wall_life_regen_ticks, 1);
    Game_SetOf(g_stepObject, v_x, 0);
    Game_SetOf(g_stepObject, v_y, 0);
    Game_SetOf(g_stepChunk, v_depth, 5);
}

void PrepareStep(VVObjectBase* self) {
    g_stepChunk = PopulatedChunk(self, 1024, 512, BeachLayout);
    g_stepObject = Game_Call(self, f_instance_create_layer, 0, 0, "Instances", kObjWorldObject);
    // The wall must exist before ResetStepChunk runs, because that function overwrites the life
    // and timer of this very tile.
    Game_CallMethodOf(self, g_stepChunk, v_set_wall_tile, TileOf(g_stepChunk, 2, 3), 7);
    Game_SetOf(TileOf(g_stepChunk, 0, 0), v_object, g_stepObject);
    Game_SetOf(g_stepChunk, v_load, Game_MakeMethod(probe_load, nullptr));
    Game_SetOf(g_stepChunk, v_loaded_from_file, true);
    ResetStepChunk();
    Game_SetGlobal(v_paused, true);
    // From here on ChunkStep acts; before that it falls through to its default case.
    g_stepPhase = 1;
}

// Prints the same fields in each phase, with loads counted since the phase began, so the three
// blocks of output can be compared line by line.
void PrintStep(const std::string& phase) {
    Print(phase + "_depth", Game_GetOf(g_stepChunk, v_depth));
    Print(phase + "_wall_life", Game_GetOf(TileOf(g_stepChunk, 2, 3), v_wall_life));
    Print(phase + "_object_x", Game_GetOf(g_stepObject, v_x));
    Print(phase + "_object_y", Game_GetOf(g_stepObject, v_y));
    Print(phase + "_loads", g_loads - g_loadsAtRun);
}

// Frames interleave one chunk Step with one probe step, in either order: the load counter
// shows when the first chunk Step has run.
void ChunkStep(VVObjectBase* self) {
    switch (g_stepPhase) {
    case 1:
        // Waits until the chunk has stepped at least once while paused. Reading earlier would
        // print the values just set by ResetStepChunk and prove nothing about the pause.
        if (g_loads == 0) return;
        Print("paused_was_loaded", Game_GetOf(g_stepChunk, v_was_loaded_from_file));
        PrintStep("paused");
        // The step values are not reset here: the running phase goes on from whatever the paused
        // one left.
        Game_SetGlobal(v_paused, false);
        g_loadsAtRun = g_loads;
        g_stepPhase = 2;
        break;
    case 2:
        PrintStep("running");
        // The running Step may have healed the wall and moved the object, so both are set back
        // before the generating flag is tested.
        ResetStepChunk();
        Game_SetGlobal(v_generating, true);
        g_loadsAtRun = g_loads;
        g_stepPhase = 3;
        break;
    case 3:
        PrintStep("generating");
        // The flag is global, so it is lowered before the run is ended, and phase 0 makes further
        // calls do nothing.
        Game_SetGlobal(v_generating, false);
        g_stepPhase = 0;
        g_stepChunk = CValue();
        g_stepObject = CValue();
        Probe_End(self);
        break;
    default:
        break;
    }
}

// From the main menu it only asks for the overworld; the work starts when that room is reported.
// Other rooms are ignored.
void ChunkRoom(VVObjectBase* self, int32_t room) {
    if (room == kRoomMainMenu) {
        Game_Call(self, f_room_goto, kRoomOverworld);
        return;
    }
    if (room != kRoomOverworld) return;
    // Both flags are cleared before any chunk is made, so the probes begin from a known state.
    Game_SetGlobal(v_loading, false);
    Game_SetGlobal(v_generating, false);
    StandInForTheLoader();
    ProbeCreate(self);
    ProbeLookUp(self);
    // Prints seed_offset as it stands, so a probe placed earlier that makes draws of its own would
    // shift these numbers.
    ProbePopulation(self);
    ProbeWalls(self);
    ProbeTicks(self);
    ProbeUpdateTiles(self);
    // Has to come last: it raises the pause flag and hands over to ChunkStep, which needs real
    // frames, while the probes above finish within this call.
    PrepareStep(self);
}

// The initialiser registers the scenario during static initialisation; the variable exists to make
// that call happen.
const bool g_registered = Probe_Register({"chunk", ChunkRoom, ChunkStep});

} // namespace
