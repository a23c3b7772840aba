// obj_master2d: the base of the game's moving and drawn objects. Its descendants that block
// movers set COLLIDEABLE true.
#include "game/link/game_script.h"

GAME_VAR(COLLIDEABLE)
GAME_FUNCTION(event_inherited)

GAME_EVENT(obj_master2d, PreCreate_0) {
    Game_Call(self, f_event_inherited);
    Game_Set(self, v_COLLIDEABLE, false);
}
