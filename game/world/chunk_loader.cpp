// obj_chunk_loader: its variable definitions, its Create (the world grid, the world seed and
// the methods it binds) and the grid methods that make, find and look into chunks.
#include <cmath>
#include <initializer_list>

#include "game/link/game_script.h"
#include "game/world/chunk_texts.h"
#include "game/world/chunk_tile_at.h"
#include "game/world/ladder_places.h"

// Sets up the world grid and hands out its chunks. Create works out the grid's size, draws the
// seed, fills the grid with undefined cells, binds the methods and ends by starting either loading
// or generating. A cell stays undefined until create_chunk puts a slot there, which holds the
// chunk's instance and whether it is active; later calls for that cell reuse the slot. Kept chunk
// texts live outside the loader, so the methods that activate a chunk or give one out for change
// drop its text first.
GAME_BUILTIN_VAR(current_time)
GAME_VAR(WORLD_NUM)
GAME_VAR(TEMP_SCALE)
GAME_VAR(ELEVATION_SCALE)
GAME_VAR(WALL_SCALE)
GAME_VAR(RARITY_SCALE)
GAME_VAR(temp_scale)
GAME_VAR(elevation_scale)
GAME_VAR(wall_scale)
GAME_VAR(rarity_scale)
GAME_VAR(MAX_X)
GAME_VAR(MAX_Y)
GAME_VAR(chunk_tile_count)
GAME_VAR(chunk_tile_width)
GAME_VAR(chunk_pixel_width)
GAME_VAR(chunk_count_x)
GAME_VAR(chunk_count_y)
GAME_VAR(world_seed)
GAME_VAR(loading)
GAME_VAR(load_fade)
GAME_VAR(min_load_time)
GAME_VAR(globe_rotation)
GAME_VAR(chunks)
GAME_VAR(loaded_chunks)
GAME_VAR(need_update_tiles)
GAME_VAR(water_sprite_index)
GAME_VAR(previous_water_sprite_index)
GAME_VAR(max_load_cycle_ms)
GAME_VAR(chunk)
GAME_VAR(activated)
GAME_VAR(tile_data)
GAME_VAR(chunk_x)
GAME_VAR(chunk_y)
GAME_VAR(populate)
GAME_VAR(activate_objects)
GAME_VAR(update_tiles)
GAME_VAR(extra_population)
GAME_VAR(modify_random_object)
GAME_VAR(determine_biome)
GAME_VAR(create_chunk)
GAME_VAR(get_chunk_at)
GAME_VAR(get_chunk_coords)
GAME_VAR(all_chunks_update_tiles)
GAME_VAR(get_tile_at)
GAME_VAR(simple_noise)
GAME_VAR(improved_noise)
GAME_VAR(get_biome_data_at)
GAME_VAR(start_loading)
GAME_VAR(continue_loading)
GAME_VAR(start_generating)
GAME_VAR(continue_generating)
GAME_FUNCTION(randomize)
GAME_FUNCTION(random_range)
GAME_FUNCTION(random_set_seed)
GAME_FUNCTION(ds_list_create)
GAME_FUNCTION(ds_list_add)
GAME_FUNCTION(array_create)
GAME_FUNCTION(array_set)
GAME_FUNCTION(instance_create_layer)
GAME_FUNCTION(instance_activate_object)
GAME_FUNCTION(instance_number)
GAME_FUNCTION(instance_find)
GAME_FUNCTION(show_debug_message)
GAME_FUNCTION(string)
GAME_FUNCTION_NAMED(f_new_array, "@@NewLFCArray@@")
GAME_FUNCTION_NAMED(f_new_object, "@@NewObject@@")

namespace {

constexpr int32_t kNoone = -4;
constexpr int32_t kObjChunk = 16;

// One name gives both the variable and the function, so the two cannot be mismatched; the name
// needs a GAME_VAR above.
#define LOADER_METHOD(name)                                                                        \
    { &v_##name, GAME_METHOD_SYMBOL(obj_chunk_loader, name) }

struct Binding {
    const NameRef* variable;
    ScriptFunction entry;
};

void Bind(VVObjectBase* self, std::initializer_list<Binding> bindings) {
    for (const Binding& b : bindings)
        Game_BindMethod(self, *b.variable, b.entry);
}

double Global(const NameRef& variable) {
    return Game_GetGlobal(variable).Real();
}

// Tested on the real numbers, before callers cut them to whole ones: -0.5 is refused here, while
// int32_t(-0.5) would be 0 and pass as the first cell.
bool InsideGrid(double cx, double cy) {
    return cx >= 0 && cx < Global(v_chunk_count_x) && cy >= 0 && cy < Global(v_chunk_count_y);
}

// The top-left corner of the chunk in grid column (or row) c.
double ChunkOrigin(double c) {
    // Cell c is centred on c chunk widths, not started there. With 8 tiles of 16 pixels and a
    // chunk width of 128, cell 0 begins at -64 and cell 2 at 192.
    return c * Global(v_chunk_tile_count) * Global(v_chunk_tile_width) -
           Global(v_chunk_pixel_width) / 2;
}

// The grid column (or row) nearest to a pixel position, halves going to the even cell.
double Cell(double pixel) {
    // Relies on the default rounding mode. With a width of 128, pixel 192 is 1.5 and gives 2, and
    // pixel 320 is 2.5 and gives 2 as well.
    return std::nearbyint(pixel / Global(v_chunk_pixel_width));
}

// Every cell of the grid undefined: one column array of chunk_count_y cells per column.
CValue EmptyGrid(VVObjectBase* self) {
    CValue grid = Game_Call(self, f_new_array);
    const int32_t columns = int32_t(Global(v_chunk_count_x));
    // Each column gets an array of its own, so that storing a slot in one column leaves the others
    // alone. The grid is indexed by column first, then row.
    for (int32_t c = 0; c < columns; ++c)
        Game_Call(self, f_array_set, grid, c,
                  Game_Call(self, f_array_create, Global(v_chunk_count_y), CValue()));
    return grid;
}

} // namespace

// Variable definitions run before Create, which copies the four scales from here into the globals
// with lower-case names.
GAME_EVENT(obj_chunk_loader, PreCreate_0) {
    Game_Set(self, v_WORLD_NUM, 0);
    Game_Set(self, v_TEMP_SCALE, 0.05);
    Game_Set(self, v_ELEVATION_SCALE, 0.1);
    Game_Set(self, v_WALL_SCALE, 0.1);
    Game_Set(self, v_RARITY_SCALE, 0.1);
}

GAME_EVENT(obj_chunk_loader, Create_0) {
    // Without this GameMaker starts each run from the same random state, and the world seed drawn
    // below would repeat.
    Game_Call(self, f_randomize);
    Game_Set(self, v_load_fade, 1);
    Game_Set(self, v_min_load_time, 2000);
    Game_Set(self, v_globe_rotation, 0);
    Game_SetGlobal(v_temp_scale, Game_Get(self, v_TEMP_SCALE));
    Game_SetGlobal(v_elevation_scale, Game_Get(self, v_ELEVATION_SCALE));
    Game_SetGlobal(v_wall_scale, Game_Get(self, v_WALL_SCALE));
    Game_SetGlobal(v_rarity_scale, Game_Get(self, v_RARITY_SCALE));
    // The extra cell is needed because cells are centred on their multiples. With MAX_X 1000 and a
    // width of 128, ceil(7.8) + 1 gives 9 cells, and the last spans 960 to 1088; 8 cells would end
    // at 960. Both counts must be set before the grid is made, since EmptyGrid reads them.
    Game_SetGlobal(v_chunk_count_x, std::ceil(Global(v_MAX_X) / Global(v_chunk_pixel_width)) + 1);
    Game_SetGlobal(v_chunk_count_y, std::ceil(Global(v_MAX_Y) / Global(v_chunk_pixel_width)) + 1);
    Game_Set(self, v_loaded_chunks, Game_Call(self, f_ds_list_create));
    Game_Set(self, v_need_update_tiles, false);
    Game_SetGlobal(v_world_seed, Game_Call(self, f_random_range, 0, 999999));
    // Later random draws follow from world_seed, so the seed must be drawn before this and stored.
    Game_Call(self, f_random_set_seed, Game_GetGlobal(v_world_seed));
    Game_Set(self, v_water_sprite_index, 0);
    Game_Set(self, v_previous_water_sprite_index, 0);
    Bind(self, {LOADER_METHOD(extra_population), LOADER_METHOD(modify_random_object),
                LOADER_METHOD(determine_biome)});
    Game_Set(self, v_chunks, EmptyGrid(self));
    // The kept texts and ladder places are not fields of this instance, so they are reset together
    // with the new grid, lest entries from an earlier world be taken for this one's.
    ChunkTexts_Reset(self, int32_t(Global(v_chunk_count_x)), int32_t(Global(v_chunk_count_y)));
    LadderPlaces_Reset();
    Bind(self,
         {LOADER_METHOD(create_chunk), LOADER_METHOD(get_chunk_at), LOADER_METHOD(get_chunk_coords),
          LOADER_METHOD(all_chunks_update_tiles), LOADER_METHOD(get_tile_at),
          LOADER_METHOD(simple_noise), LOADER_METHOD(improved_noise),
          LOADER_METHOD(get_biome_data_at), LOADER_METHOD(start_loading)});
    Game_Set(self, v_max_load_cycle_ms, 10);
    Bind(self, {LOADER_METHOD(continue_loading), LOADER_METHOD(start_generating),
                LOADER_METHOD(continue_generating)});
    // Comes last: both starts are called through the variables bound above, and the grid, the list
    // and the seed have to be in place by then.
    if (Game_GetGlobal(v_loading).Bool())
        Game_CallMethodOf(self, CValue::Object(self), v_start_loading);
    else
        Game_CallMethodOf(self, CValue::Object(self), v_start_generating);
}

// Makes the chunk of the cell, or re-activates it; the cell's slot, or noone outside the grid.
GAME_METHOD(obj_chunk_loader, create_chunk) {
    VVObjectBase* self = call.self;
    const double cx = call.Arg(0).Real();
    const double cy = call.Arg(1).Real();
    // Must stay ahead of the indexing below, which has no check of its own.
    if (!InsideGrid(cx, cy)) return kNoone;
    const CValue column = Game_Get(self, v_chunks)[int32_t(cx)];
    CValue slot = column[int32_t(cy)];
    const CValue list = Game_Get(self, v_loaded_chunks);
    if (!slot.IsUndefined()) {
        // A chunk that is already active is returned as it is; running these steps again would add
        // it to loaded_chunks twice.
        if (!Game_GetOf(slot, v_activated).Bool()) {
            const CValue instance = Game_GetOf(slot, v_chunk);
            // Once active, the chunk can change, and a text kept from before would no longer match
            // it.
            ChunkTexts_Forget(int32_t(cx), int32_t(cy));
            // Activated before activate_objects is called, so that the instance is live again when
            // its own method runs.
            Game_Call(self, f_instance_activate_object, instance);
            Game_SetOf(slot, v_activated, true);
            Game_CallMethodOf(self, instance, v_activate_objects);
            Game_Call(self, f_ds_list_add, list, instance);
            Game_Set(self, v_need_update_tiles, true);
        }
        return slot;
    }
    const CValue instance = Game_Call(self, f_instance_create_layer, ChunkOrigin(cx),
                                      ChunkOrigin(cy), "Instances", kObjChunk);
    slot = Game_Call(self, f_new_object, "chunk", instance, "activated", true, "tile_data", kNoone);
    // Create left both coordinates at 0, so they are written before populate runs. While populate
    // runs, the grid's cell still reads undefined, because the slot is stored only afterwards.
    Game_SetOf(instance, v_chunk_x, cx);
    Game_SetOf(instance, v_chunk_y, cy);
    Game_CallMethodOf(self, instance, v_populate);
    Game_Call(self, f_array_set, column, int32_t(cy), slot);
    // Only a flag is raised here, with no tile pass. Frames can change in neighbouring chunks too:
    // their border tiles counted the missing tiles here as different.
    Game_Set(self, v_need_update_tiles, true);
    Game_Call(self, f_ds_list_add, list, instance);
    return slot;
}

// The grid cell nearest to a pixel position, halves going to the even cell; not bounded.
GAME_METHOD(obj_chunk_loader, get_chunk_coords) {
    // Returns a two-element array, column then row. With a width of 128, pixel (320, 70) gives 2
    // and 1.
    return Game_Call(call.self, f_new_array, Cell(call.Arg(0).Real()), Cell(call.Arg(1).Real()));
}

namespace {

// The chunk or tile that a script is given may be changed, so the chunk's kept text goes.
void ForgetTextAt(double x, double y) {
    const double side = Global(v_chunk_pixel_width);
    // Takes the cell whose square holds the pixel, so a left or top edge belongs to the cell it
    // begins. With a side of 128, pixel 320 gives 3, whose origin is 320, where Cell would give 2.
    // The result is not checked against the grid.
    ChunkTexts_Forget(int32_t(std::floor(x / side + 0.5)), int32_t(std::floor(y / side + 0.5)));
}

} // namespace

GAME_METHOD(obj_chunk_loader, get_chunk_at) {
    // There is no look-only argument here as in get_tile_at, so every call drops the text.
    ForgetTextAt(call.Arg(0).Real(), call.Arg(1).Real());
    return CTileProbe(CValue::Object(call.self)).ChunkAt(call.Arg(0).Real(), call.Arg(1).Real());
}

// A third argument true only looks at the tile, which the caller does not keep or change.
GAME_METHOD(obj_chunk_loader, get_tile_at) {
    // The autotile pass sets the third argument when it compares tiles across a chunk border;
    // without it, each pass would drop the kept texts of the chunks around. get_neighbor_tile
    // passes false, since its tile goes to a script.
    if (!call.Arg(2).Bool()) ForgetTextAt(call.Arg(0).Real(), call.Arg(1).Real());
    return ChunkLoader_TileAt(CValue::Object(call.self), call.Arg(0).Real(), call.Arg(1).Real());
}

// Forces an autotile pass over every active chunk and reports how long it took.
GAME_METHOD(obj_chunk_loader, all_chunks_update_tiles) {
    VVObjectBase* self = call.self;
    const double start = Game_GetBuiltin(self, v_current_time).Real();
    // The number of instances is asked again on each turn, so the loop's end follows a change made
    // by an update. Deactivated chunks are not counted or found by these functions.
    for (int32_t k = 0; k < Game_Call(self, f_instance_number, kObjChunk).Int(); ++k)
        Game_CallMethodOf(self, Game_Call(self, f_instance_find, kObjChunk, k), v_update_tiles,
                          true);
    const double elapsed = Game_GetBuiltin(self, v_current_time).Real() - start;
    Game_Call(self, f_show_debug_message, Game_Call(self, f_string, elapsed).Text() + "ms");
    return CValue();
}
