// obj_lighting: the lighting manager's methods, bound to the instance each room makes.
#include "game/link/game_script.h"

GAME_VAR(update_lighting_uniforms)
GAME_VAR(light_mark_changed)
GAME_VAR(lighting_begin)
GAME_VAR(lighting_end)

GAME_EVENT(obj_lighting, Create_0) {
    Game_BindMethod(self, v_update_lighting_uniforms,
                    GAME_METHOD_SYMBOL(obj_lighting, update_lighting_uniforms));
    Game_BindMethod(self, v_light_mark_changed,
                    GAME_METHOD_SYMBOL(obj_lighting, light_mark_changed));
    Game_BindMethod(self, v_lighting_begin, GAME_METHOD_SYMBOL(obj_lighting, lighting_begin));
    Game_BindMethod(self, v_lighting_end, GAME_METHOD_SYMBOL(obj_lighting, lighting_end));
}
