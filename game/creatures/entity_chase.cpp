// A hostile creature's chase and melee: noticing the player, chasing it, winding up, striking
// through a hitbox and recovering; and the removal of creatures far from the player. Without a
// player the creature has no target: it stops chasing and nothing reads the missing instance.
#include "game/creatures/approach.h"
#include "game/link/game_script.h"

// Runs the fight as a cycle of states. step_targeting turns "IDLE" into "ATTACKING",
// step_attacking chases until the wind-up starts, and from there the ends of animations drive it:
// the wind-up's end calls attack, and the recovery's end returns to "ATTACKING". The owner's Step
// must call the step method that fits the state. attack_dir and attack_cd carry the strike's
// direction and the cooldown between these calls.
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(id)
GAME_BUILTIN_VAR(image_angle)
GAME_VAR(DEBUG)
GAME_VAR(move_speed)
GAME_VAR(target_distance)
GAME_VAR(follow_distance)
GAME_VAR(attack_dir)
GAME_VAR(attack_cd)
GAME_VAR(attack_damage)
GAME_VAR(attack_knockback)
GAME_VAR(sprite_id)
GAME_VAR(change_state)
GAME_VAR(set_sprite)
GAME_VAR(walk_towards)
GAME_VAR(attack)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(instance_destroy)
GAME_FUNCTION(instance_create_layer)
GAME_FUNCTION(point_distance)
GAME_FUNCTION(point_direction)
GAME_FUNCTION(lengthdir_x)
GAME_FUNCTION(lengthdir_y)

namespace {

constexpr int32_t kObjEntityAttack = 35;
constexpr int32_t kObjPlayer = 103;
constexpr double kStrikeReach = 75;
// Counted down only by step_attacking, so the recovery does not shorten it: after a strike the
// 45th chase step brings it to 0 and may strike again.
constexpr double kStrikeCooldown = 45;
constexpr double kHitboxOffset = 20;
constexpr double kFarAway = 1000;

template <class... A> void Call(VVObjectBase* self, const NameRef& method, const A&... args) {
    Game_CallMethod(self, Game_Get(self, method), args...);
}

bool PlayerExists(VVObjectBase* self) {
    return Game_Call(self, f_instance_exists, kObjPlayer).Bool();
}

CValue DistanceTo(VVObjectBase* self, const CValue& px, const CValue& py) {
    return Game_Call(self, f_point_distance, Game_Get(self, v_x), Game_Get(self, v_y), px, py);
}

void Say(VVObjectBase* self, const char* text) {
    Game_Script(lfc_Script_scr_float_text, self, text);
}

} // namespace

GAME_METHOD(obj_entity, step_targeting) {
    VVObjectBase* self = call.self;
    if (!PlayerExists(self)) return CValue();
    const CValue distance =
        DistanceTo(self, Game_GetOf(kObjPlayer, v_x), Game_GetOf(kObjPlayer, v_y));
    // A player at exactly target_distance is noticed, since only a greater distance returns.
    if (distance > Game_Get(self, v_target_distance)) return CValue();
    Say(self, "Attacking");
    Call(self, v_change_state, "ATTACKING");
    return CValue();
}

// The distance that decides is the one before this step's move; the strike's direction is taken
// after it.
GAME_METHOD(obj_entity, step_attacking) {
    VVObjectBase* self = call.self;
    Game_Set(self, v_attack_cd, Creature_Approach(Game_Get(self, v_attack_cd).Real(), 0, 1));
    if (!PlayerExists(self)) {
        Call(self, v_change_state, "IDLE");
        return CValue();
    }
    const CValue px = Game_GetOf(kObjPlayer, v_x);
    const CValue py = Game_GetOf(kObjPlayer, v_y);
    const CValue distance = DistanceTo(self, px, py);
    // With follow_distance larger than target_distance the chase does not flicker at the edge: the
    // day capybeara notices at 250 but gives up only beyond 400, and between the two it keeps
    // whichever state it had.
    if (distance > Game_Get(self, v_follow_distance)) {
        Say(self, "Lost");
        Call(self, v_change_state, "IDLE");
        return CValue();
    }
    Call(self, v_walk_towards, px, py, Game_Get(self, v_move_speed), "RUN");
    if (distance > CValue(kStrikeReach) || Game_Get(self, v_attack_cd) != CValue(0))
        return CValue();
    // Both calls are needed. The state stops the chase, while the sprite name is what
    // animation_end looks at. The base set_sprite ignores a name that was never added, so a
    // creature using this chase must register both attack animations or it would stay in the
    // wind-up.
    Call(self, v_change_state, "ATTACK_WINDUP");
    Call(self, v_set_sprite, "ATTACK_WINDUP");
    // The direction is stored once and not updated during the wind-up, so a player who moves aside
    // can avoid the blow.
    Game_Set(self, v_attack_dir,
             Game_Call(self, f_point_direction, Game_Get(self, v_x), Game_Get(self, v_y), px, py));
    return CValue();
}

GAME_METHOD(obj_entity, animation_end) {
    VVObjectBase* self = call.self;
    // The test is on the animation shown, not on the state; the end of any other animation, such
    // as "RUN", does nothing.
    const CValue shown = Game_Get(self, v_sprite_id);
    if (shown == CValue("ATTACK_WINDUP"))
        Call(self, v_attack);
    else if (shown == CValue("ATTACK_RECOVER"))
        Call(self, v_change_state, "ATTACKING");
    return CValue();
}

// The hitbox stands 20 pixels from the creature's present position, in the direction fixed when
// the wind-up began.
GAME_METHOD(obj_entity, attack) {
    VVObjectBase* self = call.self;
    Game_Set(self, v_attack_cd, kStrikeCooldown);
    if (Game_GetGlobal(v_DEBUG).Bool()) Say(self, "Attacking!");
    const CValue dir = Game_Get(self, v_attack_dir);
    // From (100, 50), direction 0 puts the hitbox at (120, 50) and direction 90 at (100, 30),
    // because y grows downward.
    const double hx =
        Game_Get(self, v_x).Real() + Game_Call(self, f_lengthdir_x, kHitboxOffset, dir).Real();
    const double hy =
        Game_Get(self, v_y).Real() + Game_Call(self, f_lengthdir_y, kHitboxOffset, dir).Real();
    const CValue hitbox =
        Game_Call(self, f_instance_create_layer, hx, hy, "Instances", kObjEntityAttack);
    Game_SetOf(hitbox, v_image_angle, dir);
    // This is the hitbox's own attack, not the method running here. It gets the creature's id as
    // well as the damage and knock-back, after its angle has been set.
    Game_CallMethodOf(self, hitbox, v_attack, Game_Get(self, v_attack_damage),
                      Game_GetBuiltin(self, v_id), Game_Get(self, v_attack_knockback));
    Call(self, v_set_sprite, "ATTACK_RECOVER");
    Call(self, v_change_state, "ATTACK_RECOVER");
    return CValue();
}

// Beyond 1000 pixels the creature is removed; at exactly 1000, or without a player, it stays.
// Destroying an instance does not end the running event, so the caller's remaining lines still
// run.
GAME_METHOD(obj_entity, destroy_if_far_away) {
    VVObjectBase* self = call.self;
    if (!PlayerExists(self)) return CValue();
    if (DistanceTo(self, Game_GetOf(kObjPlayer, v_x), Game_GetOf(kObjPlayer, v_y)) >
        CValue(kFarAway))
        Game_Call(self, f_instance_destroy);
    return CValue();
}
