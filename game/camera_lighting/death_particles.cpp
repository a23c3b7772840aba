// Death particles: scr_death_particles shows a one-shot burst animation, obj_death_particles,
// where a creature died; the burst removes itself when its animation ends.
#include "game/link/game_script.h"

GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(depth)
GAME_VAR(world_scale)
GAME_FUNCTION(instance_create_layer)
GAME_FUNCTION(instance_destroy)

namespace {

constexpr int32_t kObjDeathParticles = 28;

} // namespace

GAME_SCRIPT(scr_death_particles) {
    VVObjectBase* self = call.self;
    const CValue x = call.Arg(0).IsUndefined() ? Game_Get(self, v_x) : call.Arg(0);
    const CValue y = call.Arg(1).IsUndefined() ? Game_Get(self, v_y) : call.Arg(1);
    Game_Call(self, f_instance_create_layer, x, y, "Instances", kObjDeathParticles);
    return CValue();
}

GAME_EVENT(obj_death_particles, Create_0) {
    Game_Set(self, v_depth, -Game_Get(self, v_y).Real() / Game_GetGlobal(v_world_scale).Real());
}

GAME_EVENT(obj_death_particles, Other_7) {
    Game_Call(self, f_instance_destroy);
}
