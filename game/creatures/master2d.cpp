// obj_master2d: the base of the game's moving and drawn objects: its variable definitions and
// its clean-up. Descendants that block movers set COLLIDEABLE true.
#include "game/link/game_script.h"

GAME_VAR(COLLIDEABLE)
GAME_VAR(USE_SPRITE_SHEETS)
GAME_VAR(SHADER)
GAME_VAR(SHADOW_SHADER)
GAME_VAR(DRAW_LIGHT_SHADOW)
GAME_VAR(DRAW_SUNLIGHT_SHADOW)
GAME_VAR(CULLABLE)
GAME_VAR(sprites)
GAME_FUNCTION(event_inherited)
GAME_FUNCTION(ds_map_destroy)

namespace {

constexpr int32_t kShaderLighting = 1;
constexpr int32_t kShaderShadow = 0;

} // namespace

GAME_EVENT(obj_master2d, PreCreate_0) {
    Game_Call(self, f_event_inherited);
    Game_Set(self, v_COLLIDEABLE, false);
    Game_Set(self, v_USE_SPRITE_SHEETS, false);
    Game_Set(self, v_SHADER, kShaderLighting);
    Game_Set(self, v_SHADOW_SHADER, kShaderShadow);
    Game_Set(self, v_DRAW_LIGHT_SHADOW, true);
    Game_Set(self, v_DRAW_SUNLIGHT_SHADOW, true);
    Game_Set(self, v_CULLABLE, true);
}

// Every instance owns the animation map its Create made.
GAME_EVENT(obj_master2d, CleanUp_0) {
    Game_Call(self, f_ds_map_destroy, Game_Get(self, v_sprites));
}
