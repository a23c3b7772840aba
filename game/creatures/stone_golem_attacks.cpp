// The stone golem's animation_end: what follows each windup (take-off, the swing, the laser) and
// the end of a swing and of a landing.
#include "game/link/game_script.h"

// Looks up the name of the sprite that has just ended and runs the one handler tied to it. A
// windup's handler carries out the action and sets a further sprite, whose own end may come back
// here: PREPARE_ATTACK leads to ATTACK, and ATTACK to IDLE. The handlers steer the Step event
// through instance fields, handing over the state, the jump_ fields of a leap, the attack pause
// and the laser cooldown.
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(id)
GAME_BUILTIN_VAR(image_xscale)
GAME_VAR(sprite_id)
GAME_VAR(changing_stage)
GAME_VAR(attack_damage)
GAME_VAR(attack_range)
GAME_VAR(attack_pause_ticks_max)
GAME_VAR(attack_pause_ticks)
GAME_VAR(laser_damage)
GAME_VAR(laser_speed)
GAME_VAR(laser_max_cd)
GAME_VAR(laser_cd)
GAME_VAR(jump_time)
GAME_VAR(jump_dir)
GAME_VAR(jump_dist)
GAME_VAR(jump_ticks)
GAME_VAR(jump_start_x)
GAME_VAR(jump_start_y)
GAME_VAR(change_state)
GAME_VAR(set_sprite)
GAME_VAR(damage)
GAME_FUNCTION(point_distance)
GAME_FUNCTION(point_direction)

namespace {

constexpr int32_t kObjPlayer = 103;
constexpr int32_t kObjLaserRed = 92;
constexpr double kLeapShortOfPlayer = 64;
constexpr double kLaserAbove = 64;
constexpr double kSwingKnockback = 8;

template <class... A> CValue Call(VVObjectBase* self, const NameRef& method, const A&... args) {
    return Game_CallMethod(self, Game_Get(self, method), args...);
}

CValue PlayerX() {
    return Game_GetOf(kObjPlayer, v_x);
}
CValue PlayerY() {
    return Game_GetOf(kObjPlayer, v_y);
}

CValue PlayerDistance(VVObjectBase* self) {
    return Game_Call(self, f_point_distance, Game_Get(self, v_x), Game_Get(self, v_y), PlayerX(),
                     PlayerY());
}

CValue PlayerDirection(VVObjectBase* self) {
    return Game_Call(self, f_point_direction, Game_Get(self, v_x), Game_Get(self, v_y), PlayerX(),
                     PlayerY());
}

// Needs jump_dir and jump_dist filled beforehand, by TakeOffAimed or, for PREPARE_JUMP_RANDOM, by
// PlanStageJump. The start point is stored because Fly overwrites x and y while it still measures
// from there.
void TakeOff(VVObjectBase* self) {
    Game_Set(self, v_jump_ticks, Game_Get(self, v_jump_time));
    Game_Set(self, v_jump_start_x, Game_Get(self, v_x));
    Game_Set(self, v_jump_start_y, Game_Get(self, v_y));
    Call(self, v_set_sprite, "JUMP");
    Call(self, v_change_state, "JUMPING");
}

// The leap ends short of where the player stands now (away from it when the player is closer).
void TakeOffAimed(VVObjectBase* self) {
    Game_Set(self, v_jump_dir, PlayerDirection(self));
    // A player 300 away gives a leap of 236; one 40 away gives -24, a short hop backwards.
    Game_Set(self, v_jump_dist, PlayerDistance(self).Real() - kLeapShortOfPlayer);
    TakeOff(self);
}

// A player at exactly the golem's x counts as faced from either side. A scale other than 1 or -1
// faces nobody.
bool FacesPlayer(VVObjectBase* self) {
    const CValue facing = Game_Get(self, v_image_xscale);
    const CValue px = PlayerX();
    const CValue x = Game_Get(self, v_x);
    return (facing == CValue(1) && !(px < x)) || (facing == CValue(-1) && !(px > x));
}

void Swing(VVObjectBase* self) {
    Call(self, v_set_sprite, "ATTACK");
    // Decide turned the golem before the windup; reach and side are tested again at its end, so a
    // player who has stepped behind or out of range meanwhile is not hit.
    if (FacesPlayer(self) && !(PlayerDistance(self) > Game_Get(self, v_attack_range)))
        Game_CallMethodOf(self, kObjPlayer, v_damage, Game_Get(self, v_attack_damage),
                          Game_GetBuiltin(self, v_id), kSwingKnockback);
}

void EndSwing(VVObjectBase* self) {
    Call(self, v_set_sprite, "IDLE");
    Call(self, v_change_state, "COMBAT_IDLE");
    Game_Set(self, v_attack_pause_ticks, Game_Get(self, v_attack_pause_ticks_max));
}

// The laser leaves above the golem's origin, aimed along the line between the two origins.
void FireLaser(VVObjectBase* self) {
    Game_Set(self, v_laser_cd, Game_Get(self, v_laser_max_cd));
    Game_Script(lfc_Script_scr_launch_projectile, self, Game_Get(self, v_x),
                Game_Get(self, v_y).Real() - kLaserAbove, kObjLaserRed, PlayerDirection(self),
                Game_Get(self, v_laser_speed), Game_Get(self, v_laser_damage));
    Call(self, v_set_sprite, "IDLE");
    Call(self, v_change_state, "COMBAT_IDLE");
}

void EndLanding(VVObjectBase* self) {
    // While the stage change lasts, STAGE1 makes the next Step plan another leap. The last leap
    // has already cleared changing_stage, so its landing returns to normal combat.
    Call(self, v_change_state, Game_Get(self, v_changing_stage).Bool() ? "STAGE1" : "COMBAT_IDLE");
    Call(self, v_set_sprite, "IDLE");
}

struct Ending {
    const char* animation;
    void (*then)(VVObjectBase* self);
};

// The names must match those given to set_sprite. JUMP has no entry because a flight ends when its
// ticks run out, not with its animation.
const Ending kEndings[] = {
    {"PREPARE_JUMP", TakeOffAimed}, {"PREPARE_JUMP_RANDOM", TakeOff},
    {"ROTATE_HEAD", FireLaser},     {"PREPARE_ATTACK", Swing},
    {"LAND", EndLanding},           {"ATTACK", EndSwing},
};

} // namespace

GAME_METHOD(obj_stone_golem, animation_end) {
    VVObjectBase* self = call.self;
    const CValue ended = Game_Get(self, v_sprite_id);
    for (const Ending& e : kEndings)
        if (ended == CValue(e.animation)) {
            e.then(self);
            break;
        }
    return CValue();
}
