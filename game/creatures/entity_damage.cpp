// A creature taking a hit: hit points lost, knock-back away from the attacker, the hurt sound,
// and death with a particle burst.
#include "game/link/game_script.h"

GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_VAR(life)
GAME_VAR(DAMAGE_SOUND)
GAME_VAR(add_momentum)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(instance_destroy)
GAME_FUNCTION(point_direction)
GAME_FUNCTION(lengthdir_x)
GAME_FUNCTION(lengthdir_y)
GAME_FUNCTION(audio_play_sound)

namespace {

constexpr int32_t kNoone = -4;
constexpr double kDefaultKnockback = 2;

} // namespace

// A source that no longer exists pushes nothing, as no source does.
GAME_METHOD(obj_entity, damage) {
    VVObjectBase* self = call.self;
    const CValue source = call.Arg(1).IsUndefined() ? CValue(kNoone) : call.Arg(1);
    const CValue knockback = call.Arg(2).IsUndefined() ? CValue(kDefaultKnockback) : call.Arg(2);
    Game_Set(self, v_life, Game_Get(self, v_life).Real() - call.Arg(0).Real());
    if (source != CValue(kNoone) && Game_Call(self, f_instance_exists, source).Bool()) {
        const CValue dir =
            Game_Call(self, f_point_direction, Game_GetOf(source, v_x), Game_GetOf(source, v_y),
                      Game_Get(self, v_x), Game_Get(self, v_y));
        Game_CallMethod(self, Game_Get(self, v_add_momentum),
                        Game_Call(self, f_lengthdir_x, knockback, dir),
                        Game_Call(self, f_lengthdir_y, knockback, dir));
    }
    Game_Call(self, f_audio_play_sound, Game_Get(self, v_DAMAGE_SOUND), 0, false,
              Game_Script(lfc_Script_scr_get_sfx_volume, self), 0,
              Game_Script(lfc_Script_scr_random_range, self, 0.9, 1.1));
    if (Game_Get(self, v_life) > CValue(0)) return CValue();
    Game_Call(self, f_instance_destroy);
    Game_Script(lfc_Script_scr_death_particles, self);
    return CValue();
}
