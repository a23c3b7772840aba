// obj_master2d's Step, in its least form: the depth, the stop while the game is paused, and the
// sheet frame advance that calls animation_end when an animation has passed its last frame.
#include "game/link/game_script.h"

GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(depth)
GAME_BUILTIN_VAR(image_speed)
GAME_BUILTIN_VAR(image_index)
GAME_BUILTIN_VAR(sprite_index)
GAME_VAR(world_scale)
GAME_VAR(paused)
GAME_VAR(USE_SPRITE_SHEETS)
GAME_VAR(sheets)
GAME_VAR(sheet_index)
GAME_VAR(spr_min)
GAME_VAR(spr_max)
GAME_VAR(spr_fps)
GAME_VAR(animation_end)
GAME_FUNCTION(game_get_speed)

namespace {

void AnimationEnd(VVObjectBase* self) {
    Game_CallMethod(self, Game_Get(self, v_animation_end));
}

void AdvanceSheet(VVObjectBase* self) {
    Game_Set(self, v_image_speed, 0);
    const CValue fps = Game_Get(self, v_spr_fps);
    Game_Set(self, v_sheet_index,
             Game_Get(self, v_sheet_index).Real() +
                 fps.Real() / Game_Call(self, f_game_get_speed, 0).Real());
    const CValue index = Game_Get(self, v_sheet_index);
    if (index > CValue(Game_Get(self, v_spr_max).Real() + 0.99)) {
        Game_Set(self, v_sheet_index, Game_Get(self, v_spr_min));
        AnimationEnd(self);
    } else if (index < Game_Get(self, v_spr_min)) {
        Game_Set(self, v_sheet_index, Game_Get(self, v_spr_min));
        if (fps < CValue(0)) {
            Game_Set(self, v_sheet_index, Game_Get(self, v_spr_max));
            AnimationEnd(self);
        }
    }
    Game_Set(self, v_image_index, Game_Get(self, v_sheet_index));
}

} // namespace

GAME_EVENT(obj_master2d, Step_0) {
    Game_Set(self, v_depth, -Game_Get(self, v_y).Real() / Game_GetGlobal(v_world_scale).Real());
    if (Game_GetGlobal(v_paused).Bool()) return;
    if (Game_Get(self, v_USE_SPRITE_SHEETS).Bool()) {
        AdvanceSheet(self);
    } else {
        Game_Set(self, v_sheet_index, Game_Get(self, v_image_index));
        Game_SetElement(self, v_sheets, 0, Game_Get(self, v_sprite_index));
    }
}
