// obj_item's look: its shadow on the ground and its sprite above it at its height plus the bob,
// hidden while culled and blinking ever faster through the second half of its life.
#include <algorithm>
#include <cmath>

#include "game/link/game_script.h"

GAME_VAR(culled)
GAME_VAR(despawn_seconds)
GAME_VAR(despawn_ticks)
GAME_VAR(float_percent)
GAME_VAR(float_amount)
GAME_VAR(z)
GAME_VAR(lighting_begin)
GAME_VAR(lighting_end)
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(sprite_index)
GAME_BUILTIN_VAR(image_index)
GAME_BUILTIN_VAR(image_xscale)
GAME_BUILTIN_VAR(image_yscale)
GAME_BUILTIN_VAR(image_angle)
GAME_BUILTIN_VAR(image_alpha)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(shader_set)
GAME_FUNCTION(shader_reset)
GAME_FUNCTION(draw_sprite)
GAME_FUNCTION(draw_sprite_ext)

namespace {

constexpr int32_t kObjLighting = 95;
constexpr int32_t kShaderShadow = 0;
constexpr int32_t kCurveBob = 7;
constexpr double kStepsPerSecond = 60;
constexpr double kSlowBlink = 10;
constexpr double kFastBlink = 2;
constexpr int32_t kWhite = 0xFFFFFF;

// In the last half of the life, hidden for the first third of each blink period.
bool BlinkedOut(VVObjectBase* self) {
    const double seconds = Game_Get(self, v_despawn_seconds).Real();
    const double ticks = Game_Get(self, v_despawn_ticks).Real();
    if (!(ticks < seconds * kStepsPerSecond / 2)) return false;
    const double half = seconds / 2 * kStepsPerSecond;
    const double p = (half - ticks) / half;
    const double period = std::max(1.0, kSlowBlink + (kFastBlink - kSlowBlink) * p);
    return std::fmod(ticks, period) < period / 3;
}

} // namespace

GAME_EVENT(obj_item, Draw_0) {
    if (Game_Get(self, v_culled).Bool() || BlinkedOut(self)) return;
    const CValue sprite = Game_Get(self, v_sprite_index);
    const CValue frame = Game_Get(self, v_image_index);
    const double x = Game_Get(self, v_x).Real();
    const double y = Game_Get(self, v_y).Real();
    Game_Call(self, f_shader_set, kShaderShadow);
    Game_Call(self, f_draw_sprite, sprite, frame, x, y);
    Game_Call(self, f_shader_reset);
    const bool lit = Game_Call(self, f_instance_exists, kObjLighting).Bool();
    if (lit) Game_CallMethodOf(self, kObjLighting, v_lighting_begin);
    const double bob =
        Game_Script(lfc_Script_scr_animcurve_get_at, self, kCurveBob, Game_Get(self, v_float_percent))
            .Real() *
        Game_Get(self, v_float_amount).Real();
    Game_Call(self, f_draw_sprite_ext, sprite, frame, x, y - Game_Get(self, v_z).Real() - bob,
              Game_Get(self, v_image_xscale), Game_Get(self, v_image_yscale),
              Game_Get(self, v_image_angle), kWhite, Game_Get(self, v_image_alpha));
    if (lit) Game_CallMethodOf(self, kObjLighting, v_lighting_end);
}
