// The chunk's Step: its depth, a pending load from the world file and the tick of its tiles,
// which keeps world objects on their tiles, follows the water frame and heals walls.
#include <cmath>

#include "game/link/game_script.h"

GAME_BUILTIN_VAR(depth)
GAME_BUILTIN_VAR(y)
GAME_VAR(loading)
GAME_VAR(generating)
GAME_VAR(paused)
GAME_VAR(loaded_from_file)
GAME_VAR(was_loaded_from_file)
GAME_VAR(tile_data)
GAME_VAR(chunk_tile_count)
GAME_VAR(wall_tile_data)
GAME_VAR(object)
GAME_VAR(owning_tile)
GAME_VAR(water)
GAME_VAR(wall_tile)
GAME_VAR(wall_life)
GAME_VAR(wall_life_regen_ticks)
GAME_VAR(water_sprite_index)
GAME_VAR(previous_water_sprite_index)
GAME_VAR(load)
GAME_VAR(tick_tiles)
GAME_VAR(set_object_position)
GAME_VAR(redraw_surface)
GAME_FUNCTION(instance_exists)

namespace {

constexpr int32_t kNoone = -4;
constexpr int32_t kObjChunkLoader = 14;

// True on the step in which the loader's water animation turned to its other frame; false
// without a loader.
bool WaterFrameChanged(VVObjectBase* self) {
    const CValue loader = kObjChunkLoader;
    if (!Game_Call(self, f_instance_exists, loader).Bool()) return false;
    const double frame = std::floor(Game_GetOf(loader, v_water_sprite_index).Real());
    return Game_GetOf(loader, v_previous_water_sprite_index) != CValue(frame);
}

// What one tick of a chunk reads once: the chunk, and whether the water frame turned (asked of
// the loader at the first tile).
struct CTickContext {
    VVObjectBase* self;
    CValue me;
    int8_t waterTurned = -1;

    bool WaterTurned() {
        if (waterTurned < 0) waterTurned = WaterFrameChanged(self) ? 1 : 0;
        return waterTurned == 1;
    }
};

void TickTile(CTickContext& tick, const CValue& tile) {
    VVObjectBase* self = tick.self;
    const CValue object = Game_GetOf(tile, v_object);
    // A tile without an object keeps holding noone.
    if (object != CValue(kNoone)) {
        if (Game_Call(self, f_instance_exists, object).Bool()) {
            Game_CallMethodOf(self, tick.me, v_set_object_position, tile);
            Game_SetOf(object, v_owning_tile, tile);
        } else {
            Game_SetOf(tile, v_object, kNoone);
        }
    }
    // The frame turns once in 30 steps: only then is a tile asked whether it holds water.
    if (tick.WaterTurned() && Game_GetOf(tile, v_water).Bool())
        Game_CallMethodOf(self, tick.me, v_redraw_surface);
    const CValue wall = Game_GetOf(tile, v_wall_tile);
    if (wall == CValue(kNoone) || !(Game_GetOf(tile, v_wall_life_regen_ticks) > CValue(0))) return;
    const CValue ticks =
        Game_Script(lfc_Script_scr_approach, self, Game_GetOf(tile, v_wall_life_regen_ticks), 0, 1);
    Game_SetOf(tile, v_wall_life_regen_ticks, ticks);
    const CValue full = Game_GetGlobal(v_wall_tile_data)[wall.Int()][0];
    if (Game_GetOf(tile, v_wall_life) < full && ticks == CValue(0)) {
        Game_CallMethodOf(self, tick.me, v_redraw_surface);
        Game_SetOf(tile, v_wall_life, full);
    }
}

} // namespace

GAME_EVENT(obj_chunk, Step_0) {
    Game_Set(self, v_depth, Game_Get(self, v_y).Real() / 8000);
    if (Game_GetGlobal(v_loading).Bool() || Game_GetGlobal(v_generating).Bool()) return;
    const CValue me = CValue::Object(self);
    if (Game_Get(self, v_loaded_from_file).Bool()) {
        Game_Set(self, v_was_loaded_from_file, true);
        Game_CallMethodOf(self, me, v_load);
    }
    if (!Game_GetGlobal(v_paused).Bool()) Game_CallMethodOf(self, me, v_tick_tiles);
}

GAME_METHOD(obj_chunk, tick_tiles) {
    CTickContext tick = {call.self, CValue::Object(call.self)};
    const CValue tiles = Game_Get(call.self, v_tile_data);
    const int32_t count = Game_GetGlobal(v_chunk_tile_count).Int();
    for (int32_t i = 0; i < count; ++i) {
        const CValue column = tiles[i];
        for (int32_t j = 0; j < count; ++j)
            TickTile(tick, column[j]);
    }
    return CValue();
}
