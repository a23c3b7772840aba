// The progress bar that the timed stations draw above themselves during a run.
#include "game/link/game_script.h"
#include "game/world_objects/station.h"

// Layers two frames of one sprite, cropping the upper one's width by the station's countdown.
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_VAR(cook_time)
GAME_VAR(cook_max_time)
GAME_FUNCTION(sprite_get_width)
GAME_FUNCTION(sprite_get_height)
GAME_FUNCTION(draw_sprite)
GAME_FUNCTION(draw_sprite_part)

namespace {

constexpr int32_t kSprProgressBar = 15;

} // namespace

void Station_DrawProgress(VVObjectBase* self, double height) {
    // cook_time counts down, so 75 of 300 steps left gives 0.75; cook_max_time must not be zero.
    const double progress =
        1 - Game_Get(self, v_cook_time).Real() / Game_Get(self, v_cook_max_time).Real();
    const double barX = Game_Get(self, v_x).Real();
    const double barY = Game_Get(self, v_y).Real() - height;
    const double w = Game_Call(self, f_sprite_get_width, kSprProgressBar).Real();
    const double h = Game_Call(self, f_sprite_get_height, kSprProgressBar).Real();
    Game_Call(self, f_draw_sprite, kSprProgressBar, 0, barX, barY);
    // draw_sprite_part ignores the sprite's origin and places the top-left corner, hence the
    // half-size shift, which lines up with a centred origin.
    Game_Call(self, f_draw_sprite_part, kSprProgressBar, 1, 0, 0, w * progress, h, barX - w / 2,
              barY - h / 2);
}
