// scr_init_data: the game-wide flags, the world constants, and the world and item tables, set
// once at start-up by the init object.
#include "game/player/init_data.h"
#include "game/link/game_script.h"

// Gives global variables their starting values and then has the biome, item and tile tables
// filled. The plain flags, the time and the world constants are overwritten on each run, while the
// FLAGS map and the destroyed-instance list are made only if absent. The constants are set before
// the three table functions run, so those can read them.
GAME_VAR(paused)
GAME_VAR(loading)
GAME_VAR(generating)
GAME_VAR(spawn_boss)
GAME_VAR(spawn_ladder)
GAME_VAR(time)
GAME_VAR(temp_scale)
GAME_VAR(elevation_scale)
GAME_VAR(wall_scale)
GAME_VAR(rarity_scale)
GAME_VAR(FLAGS)
GAME_VAR(DESTROYED_INSTANCES)
GAME_VAR(world_scale)
GAME_VAR(MAX_X)
GAME_VAR(MAX_Y)
GAME_VAR(MIN_X)
GAME_VAR(MIN_Y)
GAME_VAR(chunk_tile_count)
GAME_VAR(chunk_tile_width)
GAME_VAR(chunk_pixel_width)
GAME_VAR(chunk_pixel_offset)
GAME_VAR(chunk_draw_x_range)
GAME_VAR(chunk_draw_y_range)
GAME_FUNCTION(ds_map_create)
GAME_FUNCTION(ds_list_create)
GAME_FUNCTION(variable_global_exists)

namespace {

void SetWorldConstants() {
    const double worldScale = 3;
    Game_SetGlobal(v_world_scale, worldScale);
    Game_SetGlobal(v_MIN_X, 200);
    // The maximums grow with the world scale, here 14000 * 3 = 42000, while the minimums stay at
    // 200 whatever the scale.
    Game_SetGlobal(v_MAX_X, 14000 * worldScale);
    Game_SetGlobal(v_MIN_Y, 200);
    Game_SetGlobal(v_MAX_Y, 14000 * worldScale);
    const double tileCount = 8, tileWidth = 64;
    Game_SetGlobal(v_chunk_tile_count, tileCount);
    Game_SetGlobal(v_chunk_draw_y_range, 2);
    Game_SetGlobal(v_chunk_draw_x_range, 3);
    Game_SetGlobal(v_chunk_tile_width, tileWidth);
    // Derived, so that it stays in step with the two values above: 8 tiles of 64 give 512.
    Game_SetGlobal(v_chunk_pixel_width, tileCount * tileWidth);
    Game_SetGlobal(v_chunk_pixel_offset, 8);
    for (const NameRef* scale : {&v_temp_scale, &v_elevation_scale, &v_rarity_scale, &v_wall_scale})
        Game_SetGlobal(*scale, 0);
}

} // namespace

GAME_SCRIPT(scr_init_data) {
    VVObjectBase* self = call.self;
    for (const NameRef* flag :
         {&v_paused, &v_loading, &v_generating, &v_spawn_boss, &v_spawn_ladder})
        Game_SetGlobal(*flag, false);
    // A map that already exists is kept with its entries; a new one would replace the global's
    // handle to it.
    if (!Game_Call(self, f_variable_global_exists, "FLAGS").Bool())
        Game_SetGlobal(v_FLAGS, Game_Call(self, f_ds_map_create));
    // Nothing else makes the destroyed-instance list; it lives beside the flags.
    if (!Game_GlobalExists(v_DESTROYED_INSTANCES))
        Game_SetGlobal(v_DESTROYED_INSTANCES, Game_Call(self, f_ds_list_create));
    Game_SetGlobal(v_time, 0);
    SetWorldConstants();
    InitData_BiomeTables(self);
    InitData_Items(self);
    InitData_TileTables(self);
    return CValue();
}
