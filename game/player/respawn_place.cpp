// The respawn place: the overworld's is at most 1000 pixels from its centre on each axis; the
// caves' centre lies far inside stone, so a death there comes back one tile below the ladder,
// in the clearing without walls made around it.
#include "game/player/respawn_place.h"

#include "game/link/game_script.h"

GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_VAR(MAX_X)
GAME_VAR(MAX_Y)
GAME_VAR(WORLD_NUM)
GAME_VAR(ladder_spawn_x)
GAME_VAR(ladder_spawn_y)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(instance_nearest)

namespace {

constexpr int32_t kObjChunkLoader = 14;
constexpr int32_t kObjLadder = 90;
constexpr int32_t kWorldCaves = 1;
constexpr double kTile = 64;

void Put(VVObjectBase* self, double x, double y) {
    Game_Set(self, v_x, x);
    Game_Set(self, v_y, y);
}

// The arrival point of this visit stands on the ladder's tile; a game loaded in the caves has
// none, and takes the nearest ladder standing. Without either the player rises where it fell,
// a place it had reached on foot.
void InCaves(VVObjectBase* self) {
    const CValue ax = Game_Get(self, v_ladder_spawn_x);
    const CValue ay = Game_Get(self, v_ladder_spawn_y);
    if (ax != CValue(0) || ay != CValue(0)) {
        Put(self, ax.Real(), ay.Real() + kTile);
        return;
    }
    const CValue ladder = Game_Call(self, f_instance_nearest, Game_Get(self, v_x),
                                    Game_Get(self, v_y), kObjLadder);
    if (Game_Call(self, f_instance_exists, ladder).Bool())
        Put(self, Game_GetOf(ladder, v_x).Real(), Game_GetOf(ladder, v_y).Real() + kTile);
}

} // namespace

void Respawn_Place(VVObjectBase* self) {
    if (Game_GetOf(kObjChunkLoader, v_WORLD_NUM) == CValue(kWorldCaves)) {
        InCaves(self);
        return;
    }
    const double x = Game_GetGlobal(v_MAX_X).Real() / 2 +
                     Game_Script(lfc_Script_scr_random_range, self, -1000, 1000).Real();
    const double y = Game_GetGlobal(v_MAX_Y).Real() / 2 +
                     Game_Script(lfc_Script_scr_random_range, self, -1000, 1000).Real();
    Put(self, x, y);
}
