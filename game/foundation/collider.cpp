// obj_collider: an invisible solid of the collision family, shown only while debugging.
#include "game/link/game_script.h"

GAME_VAR(COLLIDEABLE)
GAME_VAR(DEBUG)
GAME_BUILTIN_VAR(visible)
GAME_FUNCTION(event_inherited)

GAME_EVENT(obj_collider, PreCreate_0) {
    Game_Call(self, f_event_inherited);
    Game_Set(self, v_COLLIDEABLE, true);
}

GAME_EVENT(obj_collider, Step_0) {
    Game_Set(self, v_visible, Game_GetGlobal(v_DEBUG));
}
