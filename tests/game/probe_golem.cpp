// Scenarios of the stone golem in its arena. The player arrives in the caves, which builds the
// arena and the golem; from a fixed frame on the golem stands 256 pixels above the player and
// the recorded input moves the player. The golem's walking, its pushes and the player's damage
// are recorded by stand-ins, and its sheet animation is advanced here by the frame rule, so the
// golem's own decisions are what the trace shows.
//   "golem_leap": the player walks away; the golem leaps, lands with its shock, then swings.
//   "golem_stages": a hit starts the stage change (four leaps around the player and an aimed
//   one); the player walks off and draws the laser; a last hit kills the golem.
//   "golem_base": the stage change again, with nothing stood in for.
#include <cmath>
#include <string>

#include "game/link/game_script.h"
#include "tests/game/game_probe.h"
#include "tests/game/probe_arena.h"

GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(id)
GAME_BUILTIN_VAR(depth)
GAME_BUILTIN_VAR(image_xscale)
GAME_VAR(USE_SPRITE_SHEETS)
GAME_VAR(HAS_COLLISION)
GAME_VAR(COLLIDEABLE)
GAME_VAR(CULLABLE)
GAME_VAR(MAX_LIFE)
GAME_VAR(state)
GAME_VAR(sprite_id)
GAME_VAR(spr_min)
GAME_VAR(spr_max)
GAME_VAR(spr_fps)
GAME_VAR(sheets)
GAME_VAR(life)
GAME_VAR(z)
GAME_VAR(stage)
GAME_VAR(changing_stage)
GAME_VAR(stage_change_jumps)
GAME_VAR(move_speed)
GAME_VAR(attack_pause_ticks)
GAME_VAR(jump_cd)
GAME_VAR(laser_cd)
GAME_VAR(fly_dir)
GAME_VAR(damage)
GAME_VAR(walk_towards)
GAME_VAR(add_momentum)
GAME_VAR(animation_end)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(instance_number)
GAME_FUNCTION(instance_find)

namespace {

constexpr int32_t kNoone = -4;
constexpr int32_t kObjDeathParticles = 28;
constexpr int32_t kObjLaserRed = 92;
constexpr int32_t kObjPlayer = 103;
constexpr double kGolemAbove = 256;
// The player stands three tiles left of the ladder, on open ground.
constexpr double kPlayerOffsetX = -192;
constexpr double kStepsPerSecond = 60;
constexpr int32_t kPatience = 1500;

void Print(const std::string& name, const CValue& value) {
    Probe_Print(name, value);
}

int32_t g_frame = 0;
int32_t g_t = -1;
CValue g_golem = kNoone;
double g_pos = 0;
double g_range[3] = {0, 0, 0};

bool Exists(VVObjectBase* self, const CValue& instance) {
    return Game_Call(self, f_instance_exists, instance).Bool();
}

// Stand-ins: the golem's walking and pushes and the player's damage are written down, with the
// step of the scenario they came in.
GAME_ENTRY_SCRIPT(probe_golem_walk, "probe_golem.walk_towards") {
    if (g_t < 0) return CValue();
    Print("walk_t", g_t);
    Print("walk_tx", call.Arg(0));
    Print("walk_ty", call.Arg(1));
    Print("walk_speed", call.Arg(2));
    Print("walk_sprite", call.Arg(3));
    return CValue();
}
GAME_ENTRY_SCRIPT(probe_golem_push, "probe_golem.add_momentum") {
    Print("push_t", g_t);
    Print("push_x", call.Arg(0));
    Print("push_y", call.Arg(1));
    return CValue();
}
GAME_ENTRY_SCRIPT(probe_golem_hurt, "probe_golem.player_damage") {
    Print("hurt_t", g_t);
    Print("hurt_amount", call.Arg(0));
    Print("hurt_by_golem", call.Arg(1) == Game_GetOf(g_golem, v_id));
    Print("hurt_knockback", call.Arg(2));
    return CValue();
}

void StandIn(VVObjectBase* self) {
    Game_SetOf(g_golem, v_walk_towards, Game_MakeMethod(probe_golem_walk, self));
    Game_SetOf(g_golem, v_add_momentum, Game_MakeMethod(probe_golem_push, self));
    Game_SetOf(kObjPlayer, v_damage, Game_MakeMethod(probe_golem_hurt, self));
    // The base never ends the animation of an instance it does not animate from sheets.
    Game_SetOf(g_golem, v_USE_SPRITE_SHEETS, false);
}

// The frame rule of the sheet animation: the position grows by the rate over the step rate; past
// the last frame plus 0.99 it starts over and the animation has ended.
void AdvanceFrame(VVObjectBase* self) {
    const double range[3] = {Game_GetOf(g_golem, v_spr_min).Real(),
                             Game_GetOf(g_golem, v_spr_max).Real(),
                             Game_GetOf(g_golem, v_spr_fps).Real()};
    if (range[0] != g_range[0] || range[1] != g_range[1] || range[2] != g_range[2]) {
        for (int32_t i = 0; i < 3; ++i)
            g_range[i] = range[i];
        g_pos = range[2] < 0 ? range[1] : range[0];
    }
    g_pos += range[2] / kStepsPerSecond;
    if (g_pos <= range[1] + 0.99) return;
    g_pos = range[0];
    Game_CallMethodOf(self, g_golem, v_animation_end);
}

void Trace(VVObjectBase* self) {
    Print("t", g_t);
    const CValue g = g_golem;
    Print("state", Game_GetOf(g, v_state));
    Print("sprite", Game_GetOf(g, v_sprite_id));
    Print("gx", Game_GetOf(g, v_x));
    Print("gy", Game_GetOf(g, v_y));
    Print("gz", Game_GetOf(g, v_z));
    Print("life", Game_GetOf(g, v_life));
    Print("xscale", Game_GetOf(g, v_image_xscale));
    Print("pause", Game_GetOf(g, v_attack_pause_ticks));
    Print("jump_cd", Game_GetOf(g, v_jump_cd));
    Print("laser_cd", Game_GetOf(g, v_laser_cd));
    Print("stage", Game_GetOf(g, v_stage));
    Print("changing", Game_GetOf(g, v_changing_stage));
    Print("jumps", Game_GetOf(g, v_stage_change_jumps));
    Print("speed", Game_GetOf(g, v_move_speed));
    Print("solid", Game_GetOf(g, v_HAS_COLLISION).Bool() && Game_GetOf(g, v_COLLIDEABLE).Bool());
    Print("px", Game_GetOf(kObjPlayer, v_x));
    Print("py", Game_GetOf(kObjPlayer, v_y));
    Print("lasers", Game_Call(self, f_instance_number, kObjLaserRed));
    Print("player_life", Game_GetOf(kObjPlayer, v_life));
}

void PrintCreated() {
    const CValue g = g_golem;
    Print("max_life", Game_GetOf(g, v_MAX_LIFE));
    Print("cullable", Game_GetOf(g, v_CULLABLE));
    Print("sheet", Game_GetOf(g, v_sheets)[0]);
}

// Waits for the arena, then holds the player beside the ladder and the golem 256 pixels above it
// until the start frame.
bool Prepare(VVObjectBase* self, int32_t start, bool standIns = true) {
    ++g_frame;
    if (g_frame == 1) Arena_Enter(self);
    if (g_frame > kPatience) {
        Print("no_world", 1);
        Probe_End(self);
        return false;
    }
    if (!Arena_Ready(self)) return false;
    if (g_golem == CValue(kNoone)) {
        g_golem = Arena_Golem(self);
        if (g_golem == CValue(kNoone)) return false;
        Print("ready_frame", g_frame);
        Arena_ClearCreatures(self);
        PrintCreated();
        if (standIns) StandIn(self);
    }
    if (g_frame < start) {
        Game_SetOf(kObjPlayer, v_x, Arena_CentreX() + kPlayerOffsetX);
        Game_SetOf(kObjPlayer, v_y, Arena_CentreY());
        Game_SetOf(g_golem, v_x, Arena_CentreX() + kPlayerOffsetX);
        Game_SetOf(g_golem, v_y, Arena_CentreY() - kGolemAbove);
        return false;
    }
    ++g_t;
    return true;
}

// "golem_leap"

constexpr int32_t kLeapStart = 240;
constexpr int32_t kLeapSteps = 270;

void LeapStep(VVObjectBase* self) {
    if (!Prepare(self, kLeapStart)) return;
    Trace(self);
    if (g_t == kLeapSteps) {
        Probe_End(self);
        return;
    }
    AdvanceFrame(self);
}

// "golem_stages"

constexpr int32_t kStagesStart = 240;
constexpr int32_t kStagesSteps = 720;

constexpr int32_t kLaserSteps = 6;

CValue g_laser = kNoone;
int32_t g_laserT = -1;
bool g_airHit = false;
bool g_zeroHit = false;
int32_t g_deathT = -1;

void Hit(VVObjectBase* self, const std::string& name, double amount, const CValue& source) {
    Print(name + "_t", g_t);
    Print(name + "_before", Game_GetOf(g_golem, v_life));
    Game_CallMethodOf(self, g_golem, v_damage, amount, source);
    const bool exists = Exists(self, g_golem);
    Print(name + "_exists", exists);
    if (exists) Print(name + "_after", Game_GetOf(g_golem, v_life));
}

void WatchLaser(VVObjectBase* self) {
    if (g_laser != CValue(kNoone)) {
        if (!Exists(self, g_laser)) return;
        Print("lx", Game_GetOf(g_laser, v_x));
        Print("ly", Game_GetOf(g_laser, v_y));
        return;
    }
    if (!Exists(self, kObjLaserRed)) return;
    g_laser = Game_Call(self, f_instance_find, kObjLaserRed, 0);
    g_laserT = g_t;
    Print("laser_t", g_t);
    Print("laser_x", Game_GetOf(g_laser, v_x));
    Print("laser_y", Game_GetOf(g_laser, v_y));
    Print("laser_dir", Game_GetOf(g_laser, v_fly_dir));
    Print("laser_speed", Game_GetOf(g_laser, v_move_speed));
    Print("laser_damage", Game_GetOf(g_laser, v_damage));
}

// The burst left by the death: where it is, and how long it stays.
void WatchDeath(VVObjectBase* self) {
    const int32_t bursts = Game_Call(self, f_instance_number, kObjDeathParticles).Int();
    Print("bursts", bursts);
    if (g_t == g_deathT + 1 && bursts > 0) {
        const CValue burst = Game_Call(self, f_instance_find, kObjDeathParticles, 0);
        Print("burst_x", Game_GetOf(burst, v_x));
        Print("burst_y", Game_GetOf(burst, v_y));
    }
    if (bursts == 0 || g_t > g_deathT + 100) Probe_End(self);
}

void StagesStep(VVObjectBase* self) {
    if (!Prepare(self, kStagesStart)) return;
    if (g_deathT >= 0) {
        WatchDeath(self);
        return;
    }
    Trace(self);
    WatchLaser(self);
    const CValue player = Game_GetOf(kObjPlayer, v_id);
    const CValue state = Game_GetOf(g_golem, v_state);
    if (g_t == 0) Hit(self, "first_hit", 2, player);
    if (!g_airHit && state == CValue("JUMPING") && Game_GetOf(g_golem, v_z) > CValue(50)) {
        Hit(self, "air_hit", 5, player);
        g_airHit = true;
    }
    if (!g_zeroHit && g_airHit && state == CValue("PREPARE_JUMP_RANDOM")) {
        Hit(self, "zero_hit", 0, kNoone);
        g_zeroHit = true;
    }
    if ((g_laserT >= 0 && g_t == g_laserT + kLaserSteps) || g_t == kStagesSteps) {
        Hit(self, "kill", 100, player);
        g_deathT = g_t;
        return;
    }
    AdvanceFrame(self);
}

// "golem_base": the stage change with the creature base's own frame advance, walking and pushes,
// and the player's own damage; it ends early, with "base 0", when the base does not animate.

constexpr int32_t kBaseSteps = 620;
constexpr int32_t kBaseCheck = 45;

void BaseStep(VVObjectBase* self) {
    if (!Prepare(self, kStagesStart, false)) return;
    Trace(self);
    if (g_t == 0) Hit(self, "first_hit", 2, Game_GetOf(kObjPlayer, v_id));
    if (g_t == kBaseCheck) {
        const bool animated = Game_GetOf(g_golem, v_state) != CValue("PREPARE_JUMP_RANDOM");
        Print("base", animated);
        if (!animated) Probe_End(self);
    }
    if (g_t == kBaseSteps) Probe_End(self);
}

const bool g_registered =
    Probe_Register({"golem_leap", [](VVObjectBase*, int32_t) {}, LeapStep}) &&
    Probe_Register({"golem_stages", [](VVObjectBase*, int32_t) {}, StagesStep}) &&
    Probe_Register({"golem_base", [](VVObjectBase*, int32_t) {}, BaseStep});

} // namespace
