// scr_spawn_ladder: the way back up on the arrival tile: a ladder with a torch on the tile to its
// right, in a clearing of 5 by 5 tiles without walls. A tile that holds a ladder is left alone.
#include "game/link/game_script.h"
#include "game/world/ladder_places.h"

GAME_BUILTIN_VAR(object_index)
GAME_VAR(chunk)
GAME_VAR(object)
GAME_VAR(wall_tile)
GAME_VAR(get_neighbor_tile)
GAME_VAR(all_chunks_update_tiles)
GAME_VAR(redraw_surface)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(instance_destroy)
GAME_FUNCTION(instance_create_layer)

namespace {

constexpr int32_t kNoone = -4;
constexpr int32_t kClearing = 2;
constexpr int32_t kObjLadder = 90;
constexpr int32_t kObjTorch = 118;
constexpr int32_t kObjChunkLoader = 14;

CValue Neighbor(VVObjectBase* self, const CValue& tile, int32_t i, int32_t j) {
    return Game_CallMethodOf(self, Game_GetOf(tile, v_chunk), v_get_neighbor_tile, tile, i, j);
}

} // namespace

GAME_SCRIPT(scr_spawn_ladder) {
    VVObjectBase* self = call.self;
    const CValue tile = call.Arg(0);
    const CValue noone = kNoone;
    const CValue held = Game_GetOf(tile, v_object);
    if (Game_Call(self, f_instance_exists, held).Bool()) {
        if (Game_GetOf(held, v_object_index) == CValue(kObjLadder)) return CValue();
        Game_Call(self, f_instance_destroy, held);
    }
    // Positions beyond the world or in chunks not made yet are passed over.
    for (int32_t i = -kClearing; i <= kClearing; ++i)
        for (int32_t j = -kClearing; j <= kClearing; ++j) {
            const CValue t = Neighbor(self, tile, i, j);
            if (t == noone || Game_GetOf(t, v_wall_tile) == noone) continue;
            // A chunk whose frames all stay the same would not repaint the wall taken away.
            Game_SetOf(t, v_wall_tile, kNoone);
            Game_CallMethodOf(self, Game_GetOf(t, v_chunk), v_redraw_surface);
        }
    Game_SetOf(tile, v_object,
               Game_Call(self, f_instance_create_layer, 0, 0, "Instances", kObjLadder));
    LadderPlaces_AddBuilt(tile);
    const CValue right = Neighbor(self, tile, 1, 0);
    if (right != noone)
        Game_SetOf(right, v_object,
                   Game_Call(self, f_instance_create_layer, 0, 0, "Instances", kObjTorch));
    Game_CallMethodOf(self, kObjChunkLoader, v_all_chunks_update_tiles);
    return CValue();
}
