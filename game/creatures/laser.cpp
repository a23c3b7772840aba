// The boss's laser, obj_laser_red, and the script that launches a projectile: a straight flight
// through everything but the player, a red light carried along, one hit on the player's life
// that kills as any other hit does. Like every hazard it stands still while the game is paused.
#include "game/link/game_script.h"

GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(depth)
GAME_BUILTIN_VAR(image_angle)
GAME_VAR(world_scale)
GAME_VAR(light)
GAME_VAR(damage)
GAME_VAR(move_speed)
GAME_VAR(fly_dir)
GAME_VAR(life)
GAME_VAR(paused)
GAME_VAR(change_state)
GAME_FUNCTION(instance_create_layer)
GAME_FUNCTION(instance_destroy)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(lengthdir_x)
GAME_FUNCTION(lengthdir_y)
GAME_FUNCTION(point_distance)

namespace {

constexpr int32_t kObjCamera = 5;
constexpr int32_t kObjLaserLight = 91;
constexpr int32_t kObjPlayer = 103;
constexpr double kReach = 2000;

} // namespace

GAME_SCRIPT(scr_launch_projectile) {
    VVObjectBase* self = call.self;
    const CValue inst = Game_Call(self, f_instance_create_layer, call.Arg(0), call.Arg(1),
                                  "Instances", call.Arg(2));
    Game_SetOf(inst, v_move_speed, call.Arg(4));
    Game_SetOf(inst, v_fly_dir, call.Arg(3));
    Game_SetOf(inst, v_damage, call.Arg(5));
    return CValue();
}

GAME_EVENT(obj_laser_red, Create_0) {
    Game_Set(self, v_light,
             Game_Call(self, f_instance_create_layer, Game_Get(self, v_x), Game_Get(self, v_y),
                       "Instances", kObjLaserLight));
    Game_Set(self, v_damage, 1);
    Game_Set(self, v_move_speed, 10);
    Game_Set(self, v_fly_dir, 0);
}

// Gone once far from the view.
GAME_EVENT(obj_laser_red, Step_0) {
    if (Game_GetGlobal(v_paused).Bool()) return;
    Game_Set(self, v_depth, -Game_Get(self, v_y).Real() / Game_GetGlobal(v_world_scale).Real());
    const CValue dir = Game_Get(self, v_fly_dir);
    const CValue speed = Game_Get(self, v_move_speed);
    Game_Set(self, v_image_angle, dir);
    Game_Set(self, v_x,
             Game_Get(self, v_x).Real() + Game_Call(self, f_lengthdir_x, speed, dir).Real());
    Game_Set(self, v_y,
             Game_Get(self, v_y).Real() + Game_Call(self, f_lengthdir_y, speed, dir).Real());
    if (Game_Call(self, f_point_distance, Game_Get(self, v_x), Game_Get(self, v_y),
                  Game_GetOf(kObjCamera, v_x), Game_GetOf(kObjCamera, v_y)) > CValue(kReach))
        Game_Call(self, f_instance_destroy);
    const CValue light = Game_Get(self, v_light);
    if (Game_Call(self, f_instance_exists, light).Bool()) {
        Game_SetOf(light, v_x, Game_Get(self, v_x));
        Game_SetOf(light, v_y, Game_Get(self, v_y));
    }
}

// The player's life, with no push or shake; a hit that leaves none kills.
GAME_EVENT(obj_laser_red, Collision_obj_player) {
    if (Game_GetGlobal(v_paused).Bool()) return;
    const CValue player = kObjPlayer;
    Game_SetOf(player, v_life, Game_GetOf(player, v_life).Real() - Game_Get(self, v_damage).Real());
    if (!(Game_GetOf(player, v_life) > CValue(0)))
        Game_CallMethodOf(self, player, v_change_state, "DYING");
    Game_Call(self, f_instance_destroy);
}

GAME_EVENT(obj_laser_red, Destroy_0) {
    Game_Call(self, f_instance_destroy, Game_Get(self, v_light));
}
