// The variable definitions of the two world loaders: each begins with the base loader's and
// overwrites its world number and noise scales.
#include "game/link/game_script.h"

GAME_VAR(WORLD_NUM)
GAME_VAR(TEMP_SCALE)
GAME_VAR(ELEVATION_SCALE)
GAME_VAR(WALL_SCALE)
GAME_VAR(RARITY_SCALE)
GAME_FUNCTION(event_inherited)

namespace {

// The world number is an integer value, not a real.
CValue Integer(int32_t n) {
    RValue v{};
    v.kind = VALUE_INT32;
    v.v32 = n;
    return CValue(&v);
}

} // namespace

GAME_EVENT(obj_chunk_loader_overworld, PreCreate_0) {
    Game_Call(self, f_event_inherited);
    Game_Set(self, v_WORLD_NUM, Integer(0));
    Game_Set(self, v_TEMP_SCALE, 0.05);
    Game_Set(self, v_ELEVATION_SCALE, 0.15);
    Game_Set(self, v_WALL_SCALE, 0.6);
    Game_Set(self, v_RARITY_SCALE, 0.2);
}

GAME_EVENT(obj_chunk_loader_caves, PreCreate_0) {
    Game_Call(self, f_event_inherited);
    Game_Set(self, v_WORLD_NUM, Integer(1));
    Game_Set(self, v_WALL_SCALE, 0.8);
}
