// obj_chunk: one 8 x 8 tile square of the world. Its Create sets the chunk's fields and binds
// every method of the chunk; here too the small methods that reach tiles and place objects.
#include <cmath>

#include "game/link/game_script.h"
#include "game/world/chunk_tile_at.h"

// Puts a new chunk into its blank state and gives it its methods, some of which are defined in
// other files, such as the autotiling ones. The loader creates the instance, then writes chunk_x
// and chunk_y and calls populate, so populate must be bound by the time Create ends. The methods
// here keep no state of their own: they pass a question on to the shared tile lookup or to the
// loader, create an instance, or move a tile's object.
GAME_BUILTIN_VAR(depth)
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_VAR(loaded_from_file)
GAME_VAR(was_loaded_from_file)
GAME_VAR(chunk_x)
GAME_VAR(chunk_y)
GAME_VAR(culled_entities)
GAME_VAR(tile_data)
GAME_VAR(tiles_cached)
GAME_VAR(tile_surface)
GAME_VAR(wall_surface)
GAME_VAR(chunk_tile_count)
GAME_VAR(chunk_tile_width)
GAME_VAR(chunk_pixel_width)
GAME_VAR(object)
GAME_VAR(pixel_x)
GAME_VAR(pixel_y)
GAME_VAR(get_biome_data_at)
GAME_VAR(populate)
GAME_VAR(extra_population)
GAME_VAR(random_object)
GAME_VAR(create_object)
GAME_VAR(set_object_position)
GAME_VAR(get_tile_at)
GAME_VAR(deactivate_objects)
GAME_VAR(set_wall_tile)
GAME_VAR(activate_objects)
GAME_VAR(load)
GAME_VAR(save_tile_object_data)
GAME_VAR(save_entites)
GAME_VAR(break_wall_tile)
GAME_VAR(damage_wall_tile)
GAME_VAR(update_tiles)
GAME_VAR(tick_tiles)
GAME_VAR(verify_surfaces)
GAME_VAR(redraw_surface)
GAME_VAR(get_neighbor_tile)
GAME_VAR(get_47_tile_index)
GAME_VAR(get_16_tile_index)
GAME_VAR(get_10_tile_index)
GAME_VAR(get_16_tile_wall_index)
GAME_VAR(get_47_tile_water_index)
GAME_FUNCTION(instance_create_layer)
GAME_FUNCTION_NAMED(f_new_array, "@@NewLFCArray@@")

namespace {

constexpr int32_t kNoone = -4;
// The loader is addressed by its object index, not by an instance kept in the chunk.
// boss_arena.cpp and chunk_autotile.cpp hold the same number, so all three must change together.
constexpr int32_t kObjChunkLoader = 14;

struct Method {
    const NameRef* variable;
    ScriptFunction entry;
};

// Builds both halves of an entry from one name, so a variable cannot be paired with another
// method's function. CHUNK_METHOD(populate) gives &v_populate and the symbol of obj_chunk's
// populate; a new entry therefore needs its GAME_VAR above as well as its GAME_METHOD.
#define CHUNK_METHOD(name)                                                                         \
    { &v_##name, GAME_METHOD_SYMBOL(obj_chunk, name) }

// In binding order.
const Method kMethods[] = {
    CHUNK_METHOD(get_biome_data_at),
    CHUNK_METHOD(populate),
    CHUNK_METHOD(extra_population),
    CHUNK_METHOD(random_object),
    CHUNK_METHOD(create_object),
    CHUNK_METHOD(set_object_position),
    CHUNK_METHOD(get_tile_at),
    CHUNK_METHOD(deactivate_objects),
    CHUNK_METHOD(set_wall_tile),
    CHUNK_METHOD(activate_objects),
    CHUNK_METHOD(load),
    CHUNK_METHOD(save_tile_object_data),
    CHUNK_METHOD(save_entites),
    CHUNK_METHOD(break_wall_tile),
    CHUNK_METHOD(damage_wall_tile),
    CHUNK_METHOD(update_tiles),
    CHUNK_METHOD(tick_tiles),
    CHUNK_METHOD(verify_surfaces),
    CHUNK_METHOD(redraw_surface),
    CHUNK_METHOD(get_neighbor_tile),
    CHUNK_METHOD(get_47_tile_index),
    CHUNK_METHOD(get_16_tile_index),
    CHUNK_METHOD(get_10_tile_index),
    CHUNK_METHOD(get_16_tile_wall_index),
    CHUNK_METHOD(get_47_tile_water_index),
};

#undef CHUNK_METHOD

} // namespace

GAME_EVENT(obj_chunk, Create_0) {
    Game_Set(self, v_depth, 0);
    Game_Set(self, v_loaded_from_file, false);
    Game_Set(self, v_was_loaded_from_file, false);
    Game_Set(self, v_chunk_x, 0);
    Game_Set(self, v_chunk_y, 0);
    Game_Set(self, v_culled_entities, Game_Call(self, f_new_array));
    // Not an array yet: Chunk_NeighbourTile indexes tile_data directly, so it has to be filled
    // before a neighbour inside this chunk is asked for.
    Game_Set(self, v_tile_data, kNoone);
    Game_Set(self, v_tiles_cached, false);
    Game_Set(self, v_tile_surface, kNoone);
    Game_Set(self, v_wall_surface, kNoone);
    for (const Method& method : kMethods)
        Game_BindMethod(self, *method.variable, method.entry);
}

GAME_METHOD(obj_chunk, get_tile_at) {
    return Chunk_TileAt(CValue::Object(call.self), call.Arg(0).Real(), call.Arg(1).Real());
}

// The loader's noise at the pixel, asked in chunk units.
GAME_METHOD(obj_chunk, get_biome_data_at) {
    // The quotient is not rounded, so positions within one chunk stay distinct: with a width of
    // 128, pixel 320 is asked for as 2.5.
    const double width = Game_GetGlobal(v_chunk_pixel_width).Real();
    return Game_CallMethodOf(call.self, kObjChunkLoader, v_get_biome_data_at,
                             call.Arg(0).Real() / width, call.Arg(1).Real() / width);
}

GAME_METHOD(obj_chunk, extra_population) {
    // Does nothing and returns undefined, but is bound like the others, so a call to it on a chunk
    // finds a method.
    return CValue();
}

GAME_METHOD(obj_chunk, create_object) {
    // The arguments are x, y and the object to create. The new instance is only returned; no
    // tile's object field is set here, and the room needs a layer named "Instances".
    return Game_Call(call.self, f_instance_create_layer, call.Arg(0), call.Arg(1), "Instances",
                     call.Arg(2));
}

// Centres the tile's object on the tile.
GAME_METHOD(obj_chunk, set_object_position) {
    const CValue tile = call.Arg(0);
    const CValue object = Game_GetOf(tile, v_object);
    // An empty tile has no instance to move.
    if (object == CValue(kNoone)) return CValue();
    // pixel_x and pixel_y are the tile's top-left corner: with tiles 16 wide, a tile at 32 puts
    // its object at 40.
    const double half = Game_GetGlobal(v_chunk_tile_width).Real() / 2;
    Game_SetOf(object, v_x, Game_GetOf(tile, v_pixel_x).Real() + half);
    Game_SetOf(object, v_y, Game_GetOf(tile, v_pixel_y).Real() + half);
    return CValue();
}
