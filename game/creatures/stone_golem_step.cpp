// The stone golem's Step: waking, the stage change, the choice among swing, leap, laser and
// walking, the flight of a leap with its landing shock, and the planning of the stage leaps.
#include "game/link/game_script.h"

// Runs at most one branch a step, chosen by state: wait, decide, fly or plan a stage leap. The
// windup, swing and landing states have no branch here, so they last until animation_end moves the
// golem on. A leap passes from a windup to TakeOff, then to Fly on each step until the ticks reach
// 0, and on to Land. Low life at stage 0 starts a chain of leaps that changing_stage keeps going
// and stage_change_jumps counts.
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(id)
GAME_BUILTIN_VAR(image_xscale)
GAME_VAR(paused)
GAME_VAR(loading)
GAME_VAR(generating)
GAME_VAR(SFX_VOLUME)
GAME_VAR(VOLUME)
GAME_VAR(HAS_COLLISION)
GAME_VAR(COLLIDEABLE)
GAME_VAR(state)
GAME_VAR(life)
GAME_VAR(z)
GAME_VAR(move_speed)
GAME_VAR(move_speed_stage1)
GAME_VAR(attack_start_range)
GAME_VAR(attack_pause_ticks_max)
GAME_VAR(attack_pause_ticks)
GAME_VAR(laser_cd)
GAME_VAR(jump_damage)
GAME_VAR(jump_cd_max)
GAME_VAR(jump_cd)
GAME_VAR(jump_time)
GAME_VAR(jump_range)
GAME_VAR(jump_damage_range)
GAME_VAR(jump_height)
GAME_VAR(jump_dir)
GAME_VAR(jump_dist)
GAME_VAR(jump_ticks)
GAME_VAR(jump_start_x)
GAME_VAR(jump_start_y)
GAME_VAR(stage)
GAME_VAR(changing_stage)
GAME_VAR(stage_change_jumps)
GAME_VAR(target_x)
GAME_VAR(target_y)
GAME_VAR(ntx)
GAME_VAR(nty)
GAME_VAR(change_state)
GAME_VAR(set_sprite)
GAME_VAR(walk_towards)
GAME_VAR(damage)
GAME_FUNCTION(event_inherited)
GAME_FUNCTION(point_distance)
GAME_FUNCTION(point_direction)
GAME_FUNCTION(lengthdir_x)
GAME_FUNCTION(lengthdir_y)
GAME_FUNCTION(lerp)
GAME_FUNCTION(sign)
GAME_FUNCTION(audio_play_sound)

namespace {

constexpr int32_t kObjPlayer = 103;
constexpr int32_t kSoundSwing = 12;
constexpr int32_t kCurveJump = 5;
constexpr double kWakeDistance = 1000;
constexpr double kStageLife = 48;
constexpr double kStageJumpOffset = 200;
constexpr int32_t kStageJumps = 4;
constexpr double kLandingKnockback = 12;

template <class... A> CValue Call(VVObjectBase* self, const NameRef& method, const A&... args) {
    return Game_CallMethod(self, Game_Get(self, method), args...);
}

// State and sprite must be a matching pair: the state holds Decide off, while the end of the
// sprite picks the handler that goes on. PREPARING_LASER, for example, would never fire without
// ROTATE_HEAD.
void Enter(VVObjectBase* self, const char* state, const char* sprite) {
    Call(self, v_change_state, state);
    Call(self, v_set_sprite, sprite);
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

// The value is no more than the golem's field.
bool Within(VVObjectBase* self, const CValue& value, const NameRef& field) {
    return !(value > Game_Get(self, field));
}

void CountDown(VVObjectBase* self, const NameRef& field) {
    Game_Set(self, field, Game_Script(lfc_Script_scr_approach, self, Game_Get(self, field), 0, 1));
}

bool LaserReady(VVObjectBase* self) {
    return !(Game_Get(self, v_stage) < CValue(1)) && !(Game_Get(self, v_laser_cd) > CValue(0));
}

void Decide(VVObjectBase* self) {
    const CValue pause = Game_Get(self, v_attack_pause_ticks);
    // A pause of 30 makes 30 calls return here, and the next one decides. The golem does not turn
    // meanwhile, and both cooldowns below stand still.
    if (pause > CValue(0)) {
        Game_Set(self, v_attack_pause_ticks, pause.Real() - 1);
        return;
    }
    // Exactly 1 or -1, as FacesPlayer compares with these values when the swing lands.
    Game_Set(self, v_image_xscale, PlayerX() < Game_Get(self, v_x) ? -1 : 1);
    const CValue d = PlayerDistance(self);
    CountDown(self, v_jump_cd);
    CountDown(self, v_laser_cd);
    // From jump_range outwards the laser goes before the leap. With both still cooling down the
    // golem stands and waits, since walking belongs to the middle distance.
    if (!(d < Game_Get(self, v_jump_range))) {
        if (LaserReady(self))
            Enter(self, "PREPARING_LASER", "ROTATE_HEAD");
        else if (!(Game_Get(self, v_jump_cd) > CValue(0)))
            Enter(self, "PREPARE_JUMP", "PREPARE_JUMP");
    } else if (Within(self, d, v_attack_start_range)) {
        // Within reach the swing wins even when the laser is ready.
        Enter(self, "PREPARE_ATTACK", "PREPARE_ATTACK");
    } else if (LaserReady(self)) {
        Enter(self, "PREPARING_LASER", "ROTATE_HEAD");
    } else {
        Call(self, v_walk_towards, PlayerX(), PlayerY(), Game_Get(self, v_move_speed), "WALK");
    }
}

void Land(VVObjectBase* self) {
    Game_Script(lfc_Script_scr_screenshake, self, 10, 3, 3, 3);
    Game_Call(self, f_audio_play_sound, kSoundSwing, 0, false,
              Game_GetGlobal(v_SFX_VOLUME).Real() * Game_GetGlobal(v_VOLUME).Real());
    // Leaving JUMPING here keeps the next Step from calling Fly, and so from landing again.
    Enter(self, "LAND", "LAND");
    if (Within(self, PlayerDistance(self), v_jump_damage_range))
        Game_CallMethodOf(self, kObjPlayer, v_damage, Game_Get(self, v_jump_damage),
                          Game_GetBuiltin(self, v_id), kLandingKnockback);
    Game_Set(self, v_attack_pause_ticks, Game_Get(self, v_attack_pause_ticks_max));
    Game_Set(self, v_jump_cd, Game_Get(self, v_jump_cd_max));
    // Fly clears both flags on every step, so the landing has to restore them.
    Game_Set(self, v_HAS_COLLISION, true);
    Game_Set(self, v_COLLIDEABLE, true);
}

// One flight step: a straight line from the take-off point, the height from the jump curve run
// from its end back to its start.
void Fly(VVObjectBase* self) {
    Game_Set(self, v_HAS_COLLISION, false);
    Game_Set(self, v_COLLIDEABLE, false);
    CountDown(self, v_jump_ticks);
    // The share of the flight still to come, so jump_time must not be 0. With a jump_time of 40
    // the first step has 39 ticks left: p is 0.975 and the golem has covered 0.025 of the way. At
    // p = 0 it stands on the end point.
    const double p = Game_Get(self, v_jump_ticks).Real() / Game_Get(self, v_jump_time).Real();
    const CValue dist = Game_Get(self, v_jump_dist);
    const CValue dir = Game_Get(self, v_jump_dir);
    const CValue sx = Game_Get(self, v_jump_start_x);
    const CValue sy = Game_Get(self, v_jump_start_y);
    // Position is worked out afresh from the start point, so anything else that moved the golem
    // during the flight is overwritten.
    Game_Set(self, v_x,
             Game_Call(self, f_lerp, sx,
                       sx.Real() + Game_Call(self, f_lengthdir_x, dist, dir).Real(), 1 - p));
    Game_Set(self, v_y,
             Game_Call(self, f_lerp, sy,
                       sy.Real() + Game_Call(self, f_lengthdir_y, dist, dir).Real(), 1 - p));
    // Land does not reset z, and damage ignores hits while z is not 0. The curve must therefore
    // give 0 at p = 0, or the golem could not be hurt after landing.
    Game_Set(self, v_z,
             Game_Script(lfc_Script_scr_animcurve_get_at, self, kCurveJump, p).Real() *
                 Game_Get(self, v_jump_height).Real());
    if (Game_Get(self, v_jump_ticks) == CValue(0)) Land(self);
}

// A player coordinate of 500 gives 300 or 700. A random value of exactly 0 would have sign 0 and
// give 500 itself.
CValue AroundPlayer(VVObjectBase* self, const CValue& at) {
    const CValue side =
        Game_Call(self, f_sign, Game_Script(lfc_Script_scr_random_range, self, -1, 1));
    return at.Real() + kStageJumpOffset * side.Real();
}

// Four leaps to diagonal points around the player, each differing from the last, then one aimed.
void PlanStageJump(VVObjectBase* self) {
    // The copy below leaves ntx and nty equal to the target, which is what makes the next call
    // draw again. A draw is repeated just when both coordinates match the last target; sharing one
    // of them is allowed.
    while (Game_Get(self, v_target_x) == Game_Get(self, v_ntx) &&
           Game_Get(self, v_target_y) == Game_Get(self, v_nty)) {
        Game_Set(self, v_ntx, AroundPlayer(self, PlayerX()));
        Game_Set(self, v_nty, AroundPlayer(self, PlayerY()));
    }
    Game_Set(self, v_target_x, Game_Get(self, v_ntx));
    Game_Set(self, v_target_y, Game_Get(self, v_nty));
    const CValue x = Game_Get(self, v_x);
    const CValue y = Game_Get(self, v_y);
    const CValue tx = Game_Get(self, v_target_x);
    const CValue ty = Game_Get(self, v_target_y);
    Game_Set(self, v_jump_dir, Game_Call(self, f_point_direction, x, y, tx, ty));
    // The full distance, as TakeOff uses it unchanged; the 64 held back belongs to the aimed leap.
    Game_Set(self, v_jump_dist, Game_Call(self, f_point_distance, x, y, tx, ty));
    Enter(self, "PREPARE_JUMP_RANDOM", "PREPARE_JUMP_RANDOM");
    // Counting from 0, the calls at 0 to 3 keep the planned point. The call at 4 replaces the
    // windup just entered with PREPARE_JUMP, whose end runs TakeOffAimed and overwrites jump_dir
    // and jump_dist. Clearing changing_stage now lets that leap's landing end the chain.
    if (Game_Get(self, v_stage_change_jumps) == CValue(kStageJumps)) {
        Enter(self, "PREPARE_JUMP", "PREPARE_JUMP");
        Game_Set(self, v_changing_stage, false);
        Game_Set(self, v_move_speed, Game_Get(self, v_move_speed_stage1));
    }
    Game_Set(self, v_stage_change_jumps, Game_Get(self, v_stage_change_jumps).Real() + 1);
}

} // namespace

// A boss brought back with its saved world waits, like the player, until the world is loaded.
GAME_EVENT(obj_stone_golem, Step_0) {
    Game_Call(self, f_event_inherited);
    if (Game_GetGlobal(v_paused).Bool() || Game_GetGlobal(v_loading).Bool() ||
        Game_GetGlobal(v_generating).Bool())
        return;
    // Life of exactly 48 is enough. Setting stage to 1 keeps this from running again, whatever
    // state the golem was in.
    if (!(Game_Get(self, v_life) > CValue(kStageLife)) && Game_Get(self, v_stage) == CValue(0)) {
        Call(self, v_change_state, "STAGE1");
        Game_Set(self, v_stage, 1);
        Game_Set(self, v_changing_stage, true);
    }
    // Read after the stage check, so that a change to STAGE1 is acted on in this same step.
    const CValue state = Game_Get(self, v_state);
    if (state == CValue("IDLE")) {
        if (!(PlayerDistance(self) > CValue(kWakeDistance)))
            Call(self, v_change_state, "COMBAT_IDLE");
        Call(self, v_set_sprite, "IDLE");
    } else if (state == CValue("COMBAT_IDLE")) {
        Decide(self);
    } else if (state == CValue("JUMPING")) {
        Fly(self);
    } else if (state == CValue("STAGE1")) {
        PlanStageJump(self);
    }
}
