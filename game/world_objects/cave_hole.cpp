// obj_cave_hole: the way down into the caves. Entering it saves the game, puts the player one
// tile below the hole and goes to the caves, leaving the arrival flags for the next world room;
// saved caves that are damaged keep the hole closed.
#include "game/link/game_script.h"
#include "game/world_objects/passage.h"

GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(depth)
GAME_VAR(DRAW_LIGHT_SHADOW)
GAME_VAR(DRAW_SUNLIGHT_SHADOW)
GAME_VAR(COLLIDEABLE)
GAME_VAR(ACTIVATE_TEXT)
GAME_VAR(ACTIVATABLE)
GAME_VAR(activate)
GAME_VAR(loading)
GAME_VAR(spawn_boss)
GAME_VAR(spawn_ladder)
GAME_FUNCTION(event_inherited)

namespace {

constexpr int32_t kRoomCaves = 3;
constexpr int32_t kWorldCaves = 1;
constexpr double kTile = 64;

// The caves are restored when visited before, else made with their boss; a ladder back up
// stands where the player arrives.
void Taken(VVObjectBase*, bool visited) {
    if (visited)
        Game_SetGlobal(v_loading, true);
    else
        Game_SetGlobal(v_spawn_boss, true);
    Game_SetGlobal(v_spawn_ladder, true);
}

} // namespace

GAME_EVENT(obj_cave_hole, PreCreate_0) {
    Game_Call(self, f_event_inherited);
    Game_Set(self, v_DRAW_LIGHT_SHADOW, false);
    Game_Set(self, v_DRAW_SUNLIGHT_SHADOW, false);
    Game_Set(self, v_COLLIDEABLE, true);
    Game_Set(self, v_ACTIVATE_TEXT, "Enter Hole");
    Game_Set(self, v_ACTIVATABLE, true);
}

GAME_EVENT(obj_cave_hole, Create_0) {
    Game_Call(self, f_event_inherited);
    Game_BindMethod(self, v_activate, GAME_METHOD_SYMBOL(obj_cave_hole, activate));
}

GAME_EVENT(obj_cave_hole, Step_0) {
    Game_Call(self, f_event_inherited);
    Game_SetBuiltin(self, v_depth, (kTile - Game_Get(self, v_y).Real()) / 8);
}

GAME_METHOD(obj_cave_hole, activate) {
    Passage_Take(call.self, kRoomCaves, kWorldCaves, Taken);
    return CValue();
}
