// The stone golem's damage (nothing while airborne, half the knock-back, death with a burst) and
// its Draw, which adds the state, life and stage in debug mode.
#include "game/link/game_script.h"

// Subtracts a hit from life, pushes the golem away from the source and destroys it when no life is
// left. It shares its fields with the Step event, which writes the z that decides whether a hit
// counts and compares life with the stage threshold.
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_VAR(DEBUG)
GAME_VAR(DAMAGE_SOUND)
GAME_VAR(z)
GAME_VAR(life)
GAME_VAR(state)
GAME_VAR(stage)
GAME_VAR(add_momentum)
GAME_FUNCTION(event_inherited)
GAME_FUNCTION(point_direction)
GAME_FUNCTION(lengthdir_x)
GAME_FUNCTION(lengthdir_y)
GAME_FUNCTION(audio_play_sound)
GAME_FUNCTION(instance_destroy)
GAME_FUNCTION(draw_text)
GAME_FUNCTION(string)

namespace {

constexpr int32_t kNoone = -4;
constexpr double kLineHeight = 30;

} // namespace

GAME_METHOD(obj_stone_golem, damage) {
    VVObjectBase* self = call.self;
    const CValue amount = call.Arg(0);
    const CValue source = call.Arg(1).IsUndefined() ? CValue(kNoone) : call.Arg(1);
    const CValue knockback = call.Arg(2).IsUndefined() ? CValue(2) : call.Arg(2);
    // Leaving here skips the sound and the push as well as the loss of life.
    if (Game_Get(self, v_z) != CValue(0)) return CValue();
    Game_Set(self, v_life, Game_Get(self, v_life).Real() - amount.Real());
    // A hit without a source still costs life and plays the sound, but has no direction to push
    // in.
    if (source != CValue(kNoone)) {
        const CValue dir =
            Game_Call(self, f_point_direction, Game_GetOf(source, v_x), Game_GetOf(source, v_y),
                      Game_Get(self, v_x), Game_Get(self, v_y));
        // A knockback of 8 pushes with 4; the default of 2 pushes with 1.
        const double push = knockback.Real() / 2;
        Game_CallMethod(self, Game_Get(self, v_add_momentum),
                        Game_Call(self, f_lengthdir_x, push, dir),
                        Game_Call(self, f_lengthdir_y, push, dir));
    }
    Game_Call(self, f_audio_play_sound, Game_Get(self, v_DAMAGE_SOUND), 0, false,
              Game_Script(lfc_Script_scr_get_sfx_volume, self), 0,
              Game_Script(lfc_Script_scr_random_range, self, 0.9, 1.1));
    // Life of exactly 0 is death too.
    if (!(Game_Get(self, v_life) > CValue(0))) {
        // Destroying the instance does not end this call, so the particles can still use self.
        Game_Call(self, f_instance_destroy);
        Game_Script(lfc_Script_scr_death_particles, self);
    }
    return CValue();
}

GAME_EVENT(obj_stone_golem, Draw_0) {
    Game_Call(self, f_event_inherited);
    if (!Game_GetGlobal(v_DEBUG).Bool()) return;
    const CValue x = Game_Get(self, v_x);
    const double y = Game_Get(self, v_y).Real();
    Game_Call(self, f_draw_text, x, y, Game_Get(self, v_state));
    // The three lines stand at y, y + 30 and y + 60.
    Game_Call(self, f_draw_text, x, y + kLineHeight, Game_Get(self, v_life));
    Game_Call(self, f_draw_text, x, y + 2 * kLineHeight,
              "Stage: " + Game_Call(self, f_string, Game_Get(self, v_stage)).Text());
}
