// Walls on a chunk's tiles: placing one at full life, hitting it and breaking it.
#include "game/link/game_script.h"

GAME_VAR(wall_tile_data)
GAME_VAR(wall_tile)
GAME_VAR(wall_life)
GAME_VAR(wall_tile_mask)
GAME_VAR(wall_life_regen_ticks)
GAME_VAR(tiles_cached)
GAME_VAR(redraw_surface)
GAME_VAR(break_wall_tile)
GAME_VAR(all_chunks_update_tiles)
GAME_FUNCTION(audio_play_sound)

namespace {

constexpr int32_t kNoone = -4;
constexpr int32_t kObjChunkLoader = 14;
constexpr int32_t kSoundWallHit = 10;
// Hits restart the heal timer: a wall heals this many ticks after its last hit.
constexpr int32_t kWallRegenTicks = 120;

} // namespace

GAME_METHOD(obj_chunk, set_wall_tile) {
    const CValue tile = call.Arg(0);
    const CValue wall = call.Arg(1);
    Game_SetOf(tile, v_wall_tile, wall);
    Game_SetOf(tile, v_wall_life, Game_GetGlobal(v_wall_tile_data)[wall.Int()][0]);
    Game_SetOf(tile, v_wall_tile_mask, -1);
    Game_Set(call.self, v_tiles_cached, false);
    return CValue();
}

GAME_METHOD(obj_chunk, damage_wall_tile) {
    VVObjectBase* self = call.self;
    const CValue tile = call.Arg(0);
    if (Game_GetOf(tile, v_wall_life) == CValue(-1)) return CValue();
    Game_SetOf(tile, v_wall_life, Game_GetOf(tile, v_wall_life).Real() - 1);
    Game_SetOf(tile, v_wall_life_regen_ticks, kWallRegenTicks);
    const CValue gain = Game_Script(lfc_Script_scr_get_sfx_volume, self);
    const CValue pitch = Game_Script(lfc_Script_scr_random_range, self, 0.9, 1.1);
    Game_Call(self, f_audio_play_sound, kSoundWallHit, 0, false, gain, 0, pitch);
    const CValue me = CValue::Object(self);
    Game_CallMethodOf(self, me, v_redraw_surface);
    if (!(Game_GetOf(tile, v_wall_life) > CValue(0)))
        Game_CallMethodOf(self, me, v_break_wall_tile, tile);
    return CValue();
}

// Removes the wall; every active chunk then updates its frames and repaints.
GAME_METHOD(obj_chunk, break_wall_tile) {
    Game_SetOf(call.Arg(0), v_wall_tile, kNoone);
    Game_Set(call.self, v_tiles_cached, false);
    Game_CallMethodOf(call.self, kObjChunkLoader, v_all_chunks_update_tiles);
    return CValue();
}
