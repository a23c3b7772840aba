// The respawn place: the overworld's is at most 1000 pixels from its centre on each axis; the
// caves' centre lies far inside stone, so a death there comes back one tile below the ladder
// nearest to where the player fell, in the clearing without walls made around it.
#include "game/player/respawn_place.h"

#include "game/link/game_script.h"
#include "game/world/ladder_places.h"

GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_VAR(MAX_X)
GAME_VAR(MAX_Y)
GAME_VAR(WORLD_NUM)

namespace {

constexpr int32_t kObjChunkLoader = 14;
constexpr int32_t kWorldCaves = 1;
constexpr double kTile = 64;

void Put(VVObjectBase* self, double x, double y) {
    Game_Set(self, v_x, x);
    Game_Set(self, v_y, y);
}

// Every ladder of the caves counts, its chunk in view or not, whichever way the caves were
// entered (a cave hole or a load). Without one the player rises where it fell, a place it had
// reached on foot.
void InCaves(VVObjectBase* self) {
    double ladderX = 0, ladderY = 0;
    if (LadderPlaces_Nearest(Game_Get(self, v_x).Real(), Game_Get(self, v_y).Real(), &ladderX,
                             &ladderY))
        Put(self, ladderX, ladderY + kTile);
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
