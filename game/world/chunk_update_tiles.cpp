// update_tiles: recomputes the cached water and wall frames of a chunk's tiles that may be
// stale and asks for a repaint when one of them changed.
#include "game/link/game_script.h"

GAME_VAR(tile_data)
GAME_VAR(tiles_cached)
GAME_VAR(verify_cached)
GAME_VAR(chunk_tile_count)
GAME_VAR(water)
GAME_VAR(water_tile_mask)
GAME_VAR(sprite)
GAME_VAR(wall_tile)
GAME_VAR(wall_tile_mask)
GAME_VAR(get_47_tile_water_index)
GAME_VAR(get_16_tile_wall_index)
GAME_VAR(redraw_surface)

namespace {

constexpr int32_t kNoone = -4;

// Sets the tile's frame; true when it differs from the one cached.
bool SetFrame(const CValue& tile, const NameRef& frame, const CValue& value) {
    const bool changed = Game_GetOf(tile, frame) != value;
    Game_SetOf(tile, frame, value);
    return changed;
}

} // namespace

// Border tiles are always recomputed, inner ones only when unknown or the cache is not valid;
// the index methods clear verify_cached when a neighbour is missing.
GAME_METHOD(obj_chunk, update_tiles) {
    VVObjectBase* self = call.self;
    const CValue me = CValue::Object(self);
    const bool force = !call.Arg(0).IsUndefined() && call.Arg(0).Bool();
    Game_Set(self, v_verify_cached, !force);
    const int32_t count = Game_GetGlobal(v_chunk_tile_count).Int();
    bool changed = false;
    for (int32_t i = 0; i < count; ++i) {
        for (int32_t j = 0; j < count; ++j) {
            const CValue tile = Game_Get(self, v_tile_data)[i][j];
            const bool border = i == 0 || j == 0 || i == count - 1 || j == count - 1;
            if (Game_GetOf(tile, v_water).Bool() &&
                (Game_GetOf(tile, v_water_tile_mask) == CValue(-1) || border ||
                 !Game_Get(self, v_tiles_cached).Bool()))
                changed |= SetFrame(tile, v_water_tile_mask,
                                    Game_CallMethodOf(self, me, v_get_47_tile_water_index,
                                                      Game_GetOf(tile, v_sprite), tile));
            const CValue wall = Game_GetOf(tile, v_wall_tile);
            if (wall != CValue(kNoone) && (Game_GetOf(tile, v_wall_tile_mask) == CValue(-1) ||
                                           border || !Game_Get(self, v_tiles_cached).Bool()))
                changed |=
                    SetFrame(tile, v_wall_tile_mask,
                             Game_CallMethodOf(self, me, v_get_16_tile_wall_index, wall, tile));
        }
    }
    if (changed) Game_CallMethodOf(self, me, v_redraw_surface);
    if (Game_Get(self, v_verify_cached).Bool()) Game_Set(self, v_tiles_cached, true);
    return CValue();
}
