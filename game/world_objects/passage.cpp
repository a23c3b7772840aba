// Taking a passage between worlds.
#include "game/world_objects/passage.h"

#include "game/foundation/save_files.h"
#include "game/link/game_script.h"

GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_VAR(visited_worlds)
GAME_FUNCTION(room_goto)
GAME_FUNCTION(array_contains)

namespace {

constexpr int32_t kObjPlayer = 103;
constexpr double kTile = 64;

} // namespace

// The world left behind is saved before the player moves: a world whose save failed is not
// left, or its changes since the last save would be lost.
PassageWay Passage_Take(VVObjectBase* self, int32_t room, int32_t world) {
    if (!SaveFile_WorldEnterable(self, world) || !SaveFile_SaveGame(self)) return PASSAGE_CLOSED;
    const CValue player = kObjPlayer;
    Game_SetOf(player, v_x, Game_Get(self, v_x));
    Game_SetOf(player, v_y, Game_Get(self, v_y).Real() + kTile);
    Game_Call(self, f_room_goto, room);
    return Game_Call(self, f_array_contains, Game_GetOf(player, v_visited_worlds), world).Bool()
               ? PASSAGE_VISITED
               : PASSAGE_NEW;
}
