// scr_spawn_boss_arena: on the first arrival in a world, a square of 21 by 21 tiles around the
// arrival tile is emptied of objects and walls inside a ring of stone walls, and the boss is
// made above the caller.
#include "game/link/game_script.h"

GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_VAR(chunk)
GAME_VAR(object)
GAME_VAR(wall_tile)
GAME_VAR(get_neighbor_tile)
GAME_VAR(set_wall_tile)
GAME_VAR(update_tiles)
GAME_VAR(redraw_surface)
GAME_VAR(all_chunks_update_tiles)
GAME_FUNCTION(instance_destroy)
GAME_FUNCTION(instance_create_layer)

namespace {

constexpr int32_t kNoone = -4;
constexpr int32_t kReach = 10;
constexpr int32_t kWallStone = 7; // the stone wall's sprite
constexpr int32_t kObjStoneGolem = 113;
constexpr int32_t kObjChunkLoader = 14;
constexpr double kBossAbove = 256;

} // namespace

GAME_SCRIPT(scr_spawn_boss_arena) {
    VVObjectBase* self = call.self;
    const CValue tile = call.Arg(0);
    const CValue noone = kNoone;
    for (int32_t i = -kReach; i <= kReach; ++i) {
        for (int32_t j = -kReach; j <= kReach; ++j) {
            const CValue t =
                Game_CallMethodOf(self, Game_GetOf(tile, v_chunk), v_get_neighbor_tile, tile, i, j);
            // Beyond the world or in a chunk not made yet: nothing to build.
            if (t == noone) continue;
            const CValue object = Game_GetOf(t, v_object);
            if (object != noone && object.Bool()) Game_Call(self, f_instance_destroy, object);
            const CValue owner = Game_GetOf(t, v_chunk);
            if (i == -kReach || i == kReach || j == -kReach || j == kReach) {
                Game_CallMethodOf(self, owner, v_set_wall_tile, t, CValue::SpriteAsset(kWallStone));
                Game_CallMethodOf(self, owner, v_update_tiles);
            } else if (Game_GetOf(t, v_wall_tile) != noone) {
                // A chunk whose frames all stay the same would not repaint the wall taken away.
                Game_SetOf(t, v_wall_tile, kNoone);
                Game_CallMethodOf(self, owner, v_redraw_surface);
            }
        }
    }
    Game_Call(self, f_instance_create_layer, Game_Get(self, v_x),
              Game_Get(self, v_y).Real() - kBossAbove, "Instances", kObjStoneGolem);
    Game_CallMethodOf(self, kObjChunkLoader, v_all_chunks_update_tiles);
    return CValue();
}
