// obj_spawnpoint and obj_location: numbered markers placed in rooms, shown only in debug mode.
#include "game/link/game_script.h"

GAME_VAR(SPAWN_ID)
GAME_VAR(LOCATION_ID)
GAME_VAR(DEBUG)
GAME_BUILTIN_VAR(visible)

GAME_EVENT(obj_spawnpoint, PreCreate_0) {
    Game_Set(self, v_SPAWN_ID, 0);
}

GAME_EVENT(obj_spawnpoint, Step_0) {
    Game_Set(self, v_visible, Game_GetGlobal(v_DEBUG).Bool());
}

GAME_EVENT(obj_location, PreCreate_0) {
    Game_Set(self, v_LOCATION_ID, 0);
}

GAME_EVENT(obj_location, Step_0) {
    Game_Set(self, v_visible, Game_GetGlobal(v_DEBUG).Bool());
}
