// obj_ladder: the way back up from the caves. Climbing it saves the game, puts the player one
// tile below the ladder and goes to the overworld, loading it when it was visited before.
#include "game/link/game_script.h"
#include "game/world_objects/passage.h"

GAME_VAR(DAMAGEABLE)
GAME_VAR(COLLIDEABLE)
GAME_VAR(ACTIVATE_TEXT)
GAME_VAR(ACTIVATABLE)
GAME_VAR(activate)
GAME_VAR(loading)
GAME_VAR(spawn_ladder)
GAME_FUNCTION(event_inherited)

namespace {

constexpr int32_t kObjPlayer = 103;
constexpr int32_t kRoomOverworld = 2;
constexpr int32_t kWorldOverworld = 0;

// The overworld is restored when visited before; the player's own spawn_ladder is cleared, the
// global is the cave hole's.
void Taken(VVObjectBase*, bool visited) {
    if (visited) Game_SetGlobal(v_loading, true);
    Game_SetOf(kObjPlayer, v_spawn_ladder, false);
}

} // namespace

GAME_EVENT(obj_ladder, PreCreate_0) {
    Game_Call(self, f_event_inherited);
    Game_Set(self, v_DAMAGEABLE, false);
    Game_Set(self, v_COLLIDEABLE, true);
    Game_Set(self, v_ACTIVATE_TEXT, "Climb");
    Game_Set(self, v_ACTIVATABLE, true);
}

GAME_EVENT(obj_ladder, Create_0) {
    Game_Call(self, f_event_inherited);
    Game_BindMethod(self, v_activate, GAME_METHOD_SYMBOL(obj_ladder, activate));
}

// The player's step, which offers the climb, is held while a world loads, so nothing is tested
// here.
GAME_METHOD(obj_ladder, activate) {
    Passage_Take(call.self, kRoomOverworld, kWorldOverworld, Taken);
    return CValue();
}
