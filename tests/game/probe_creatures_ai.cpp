// Scenario "creatures_ai": the creatures' behaviour in a running overworld around the player.
// 1. A table of situations for the hostile machine of the creature base (step_targeting in
//    "IDLE", step_attacking in "ATTACKING", run by the probe as a hostile creature's Step runs
//    them), each on a fresh chicken that carries the hostile animations: the state, animation,
//    cooldown and strike direction it moves to after one real step.
// 2. A whole strike: wind-up, hitbox, hurt player, recovery, and the cooldown of the next one.
// 3. The passive animals by day and by night near the player: their states, strikes, walking
//    speeds, the bat's depth, the disco chicken's colours, and a pause.
#include <algorithm>
#include <cmath>
#include <string>

#include "game/link/game_script.h"
#include "tests/game/game_probe.h"
#include "tests/game/probe_creatures_world.h"

GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(depth)
GAME_BUILTIN_VAR(image_angle)
GAME_BUILTIN_VAR(image_xscale)
GAME_VAR(paused)
GAME_VAR(state)
GAME_VAR(sprite_id)
GAME_VAR(sheets)
GAME_VAR(sheet_index)
GAME_VAR(life)
GAME_VAR(attack_cd)
GAME_VAR(attack_dir)
GAME_VAR(add_animation)
GAME_VAR(step_targeting)
GAME_VAR(step_attacking)
GAME_VAR(destroy_if_far_away)
GAME_FUNCTION(instance_destroy)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(instance_find)
GAME_FUNCTION(instance_number)
GAME_FUNCTION_NAMED(f_new_array, "@@NewLFCArray@@")

namespace {

constexpr int32_t kObjBat = 1;
constexpr int32_t kObjChicken = 10;
constexpr int32_t kObjDiscoChicken = 32;
constexpr int32_t kObjEntityAttack = 35;
constexpr int32_t kObjLogette = 97;
constexpr int32_t kObjPlayer = 103;
constexpr int32_t kTile = 64;
constexpr double kDay = 0.3;
constexpr double kNight = 0.8;
constexpr double kWorldScale = 3;
constexpr int32_t kStrikePatience = 200;
constexpr int32_t kPassiveSteps = 300;
constexpr int32_t kPauseSteps = 10;
// The direction, its parts and the positions far from the room's origin are single precision.
constexpr double kSpeedTolerance = 1e-2;

void Print(const std::string& name, const CValue& value) {
    Probe_Print(name, value);
}

double X(const CValue& instance) {
    return Game_GetOf(instance, v_x).Real();
}

double Y(const CValue& instance) {
    return Game_GetOf(instance, v_y).Real();
}

// A situation: the creature placed at (dx, dy) from the player in a state, with a cooldown, a
// wall column between them or not, at a time of day.
struct Situation {
    const char* name;
    double dx, dy;
    const char* state;
    double cooldown;
    bool wall;
    double sun;
};

const Situation kSituations[] = {
    {"notice_at_reach", 400, 0, "IDLE", 0, false, kDay},
    {"ignore_beyond", 401, 0, "IDLE", 0, false, kDay},
    {"notice_diagonal", 240, -320, "IDLE", 0, false, kDay},
    {"notice_through_wall", 300, 0, "IDLE", 0, true, kDay},
    {"notice_at_night", 400, 0, "IDLE", 0, false, kNight},
    {"ignore_at_night", 450, 0, "IDLE", 0, false, kNight},
    {"follow_at_limit", 600, 0, "ATTACKING", 0, false, kDay},
    {"lost_beyond", 601, 0, "ATTACKING", 0, false, kDay},
    {"windup_at_reach", 75, 0, "ATTACKING", 0, false, kDay},
    {"chase_out_of_reach", 76, 0, "ATTACKING", 0, false, kDay},
    {"chase_while_cooling", 60, 0, "ATTACKING", 5, false, kDay},
    {"windup_from_the_left", -70, 0, "ATTACKING", 0, false, kDay},
    {"windup_from_above", 0, -70, "ATTACKING", 0, false, kDay},
    {"chase_blocked", 168, 0, "ATTACKING", 0, true, kDay},
};
constexpr int32_t kSituationCount = int32_t(sizeof(kSituations) / sizeof(kSituations[0]));

// A chicken that can also run, wind up and recover, as a hostile creature can.
CValue PlaceHostile(VVObjectBase* self, double x, double y) {
    const CValue creature = CreatureWorld_Place(self, kObjChicken, x, y);
    const struct {
        const char* name;
        int32_t first, last, fps;
    } animations[] = {{"RUN", 0, 4, 6}, {"ATTACK_WINDUP", 0, 1, 6}, {"ATTACK_RECOVER", 2, 3, 6}};
    for (const auto& a : animations)
        Game_CallMethodOf(self, creature, v_add_animation, a.name,
                          Game_Call(self, f_new_array, a.first, a.last, a.fps));
    return creature;
}

// The hostile creature's own part of a step for its state.
void RunHostile(VVObjectBase* self, const CValue& creature) {
    const CValue state = Game_GetOf(creature, v_state);
    if (state == CValue("IDLE"))
        Game_CallMethodOf(self, creature, v_step_targeting);
    else if (state == CValue("ATTACKING"))
        Game_CallMethodOf(self, creature, v_step_attacking);
}

struct Run {
    CreatureWorld world;
    int32_t situation = 0;
    bool placed = false;
    CValue creature;
    double placedX = 0;
    double placedY = 0;
    // The strike.
    int32_t strikeSteps = 0;
    int32_t windupAt = -1;
    int32_t struckAt = -1;
    int32_t recoveredAt = -1;
    int32_t chaseCalls = 0;
    double lifeBefore = 0;
    double playerXBefore = 0;
    // The passive animals.
    int32_t passiveSteps = 0;
    CValue animals[8];
    double lastX[8] = {};
    double lastY[8] = {};
    int32_t firstWalk[8] = {};
    int32_t fullSteps[4] = {};
    int32_t fastSteps[4] = {};
    std::string discoSheets;
    int32_t pauseSteps = 0;
    double pausedAt[8][3] = {};
};
Run g_run;

void ClearSituation(VVObjectBase* self, const Situation& s) {
    CreatureWorld_SetWall(self, g_run.world.cx + 2 * kTile, g_run.world.cy, s.wall);
    CreatureWorld_SetWall(self, g_run.world.cx + 2 * kTile, g_run.world.cy - kTile, s.wall);
}

void StepSituation(VVObjectBase* self) {
    const Situation& s = kSituations[g_run.situation];
    const std::string name = s.name;
    if (!g_run.placed) {
        CreatureWorld_SetSun(s.sun);
        ClearSituation(self, s);
        g_run.placedX = g_run.world.cx + s.dx;
        g_run.placedY = g_run.world.cy + s.dy;
        g_run.creature = PlaceHostile(self, g_run.placedX, g_run.placedY);
        Game_SetOf(g_run.creature, v_state, s.state);
        Game_SetOf(g_run.creature, v_attack_cd, s.cooldown);
        g_run.placed = true;
        return;
    }
    const CValue c = g_run.creature;
    Print(name + "_xscale_before", Game_GetOf(c, v_image_xscale));
    RunHostile(self, c);
    Print(name + "_state", Game_GetOf(c, v_state));
    Print(name + "_sprite", Game_GetOf(c, v_sprite_id));
    Print(name + "_cooldown", Game_GetOf(c, v_attack_cd));
    Print(name + "_dir", Game_GetOf(c, v_attack_dir));
    Print(name + "_dx", X(c) - g_run.placedX);
    Print(name + "_dy", Y(c) - g_run.placedY);
    Print(name + "_xscale", Game_GetOf(c, v_image_xscale));
    Game_Call(self, f_instance_destroy, c);
    ClearSituation(self, {"", 0, 0, "", 0, false, kDay});
    g_run.placed = false;
    ++g_run.situation;
}

// A creature 40 pixels right of the player strikes, recovers and chases until its next wind-up.
void StepStrike(VVObjectBase* self) {
    if (!g_run.placed) {
        CreatureWorld_SetSun(kDay);
        g_run.creature = PlaceHostile(self, g_run.world.cx + 40, g_run.world.cy);
        Game_SetOf(g_run.creature, v_state, "ATTACKING");
        g_run.lifeBefore = Game_GetOf(kObjPlayer, v_life).Real();
        g_run.playerXBefore = X(kObjPlayer);
        g_run.placed = true;
        return;
    }
    const CValue c = g_run.creature;
    const int32_t step = ++g_run.strikeSteps;
    if (g_run.struckAt < 0 && Game_Call(self, f_instance_number, kObjEntityAttack).Int() > 0) {
        g_run.struckAt = step;
        const CValue hitbox = Game_Call(self, f_instance_find, kObjEntityAttack, 0);
        Print("strike_hitbox_dx", X(hitbox) - X(c));
        Print("strike_hitbox_dy", Y(hitbox) - Y(c));
        Print("strike_hitbox_angle", Game_GetOf(hitbox, v_image_angle));
        Print("strike_hitbox_depth",
              Game_GetOf(hitbox, v_depth).Real() - (-Y(hitbox) - 64) / kWorldScale);
        Print("strike_state", Game_GetOf(c, v_state));
        Print("strike_sprite", Game_GetOf(c, v_sprite_id));
        Print("strike_cooldown", Game_GetOf(c, v_attack_cd));
        Print("strike_player_life", Game_GetOf(kObjPlayer, v_life).Real() - g_run.lifeBefore);
        Print("strike_player_pushed", X(kObjPlayer) < g_run.playerXBefore);
    }
    if (g_run.recoveredAt < 0 && g_run.struckAt > 0 &&
        Game_GetOf(c, v_state) == CValue("ATTACKING")) {
        g_run.recoveredAt = step;
        Print("recover_steps", g_run.recoveredAt - g_run.struckAt);
    }
    if (g_run.recoveredAt > 0 && Game_GetOf(c, v_state) == CValue("ATTACKING")) ++g_run.chaseCalls;
    RunHostile(self, c);
    if (g_run.windupAt < 0 && Game_GetOf(c, v_state) == CValue("ATTACK_WINDUP")) {
        g_run.windupAt = step;
        Print("windup_dir", Game_GetOf(c, v_attack_dir));
    }
    if (g_run.struckAt < 0 && g_run.windupAt > 0)
        Print("windup_sheet", Game_GetOf(c, v_sheet_index));
    if (g_run.recoveredAt > 0 && Game_GetOf(c, v_state) == CValue("ATTACK_WINDUP")) {
        Print("strike_windup_steps", g_run.struckAt - g_run.windupAt);
        Print("next_windup_chase_steps", g_run.chaseCalls);
        Game_Call(self, f_instance_destroy, c);
        g_run.placed = false;
        g_run.strikeSteps = -1;
        return;
    }
    if (step > kStrikePatience) {
        Print("strike_never_ended", 1);
        g_run.strikeSteps = -1;
    }
}

// The player destroyed in the middle of a step: a chasing creature gives up its target, and the
// chase methods read nothing of the gone player.
void LoseTarget(VVObjectBase* self) {
    const CValue c = PlaceHostile(self, g_run.world.cx + 50, g_run.world.cy);
    Game_SetOf(c, v_state, "ATTACKING");
    Game_Call(self, f_instance_destroy, kObjPlayer);
    Game_CallMethodOf(self, c, v_step_attacking);
    Print("target_lost_state", Game_GetOf(c, v_state));
    Game_CallMethodOf(self, c, v_step_targeting);
    Game_CallMethodOf(self, c, v_destroy_if_far_away);
    Print("target_lost_alive", Game_Call(self, f_instance_exists, c));
    Print("target_lost_state_after", Game_GetOf(c, v_state));
}

const int32_t kAnimals[4] = {kObjBat, kObjChicken, kObjDiscoChicken, kObjLogette};
const char* const kAnimalNames[4] = {"bat", "chicken", "disco", "logette"};

// Eight animals, each kind near the player and farther off, by day for the first half of the
// watch and by night for the second; then a pause.
void StepPassive(VVObjectBase* self) {
    if (!g_run.placed) {
        for (int32_t k = 0; k < 8; ++k) {
            const double dx = k < 4 ? 60 : -200;
            const double dy = (k % 4 - 1.5) * 2 * kTile;
            g_run.animals[k] = CreatureWorld_Place(self, kAnimals[k % 4], g_run.world.cx + dx,
                                                   g_run.world.cy + dy);
            g_run.lastX[k] = X(g_run.animals[k]);
            g_run.lastY[k] = Y(g_run.animals[k]);
        }
        CreatureWorld_SetSun(kDay);
        g_run.placed = true;
        return;
    }
    const int32_t step = ++g_run.passiveSteps;
    if (step == kPassiveSteps / 2) CreatureWorld_SetSun(kNight);
    if (step <= kPassiveSteps) {
        for (int32_t k = 0; k < 8; ++k) {
            const CValue a = g_run.animals[k];
            const std::string name = kAnimalNames[k % 4];
            if (Game_GetOf(a, v_state) != CValue("IDLE")) Print(name + "_left_idle", step);
            const double moved = std::hypot(X(a) - g_run.lastX[k], Y(a) - g_run.lastY[k]);
            const double speed = k % 4 == 3 ? 2 : 1.5;
            if (moved > 0 && g_run.firstWalk[k] == 0) {
                g_run.firstWalk[k] = step;
                Print(name + "_first_walk", step);
                Print(name + "_walk_sprite", Game_GetOf(a, v_sprite_id));
            }
            g_run.fullSteps[k % 4] += std::abs(moved - speed) < kSpeedTolerance;
            g_run.fastSteps[k % 4] += moved > speed + kSpeedTolerance;
            g_run.lastX[k] = X(a);
            g_run.lastY[k] = Y(a);
            if (k % 4 == 0) Print("bat_depth", Game_GetOf(a, v_depth).Real() + Y(a) / kWorldScale);
        }
        if (step <= 41) g_run.discoSheets += Game_GetOf(g_run.animals[2], v_sheets)[0].Text() + " ";
        if (step == 41) Print("disco_sheets", g_run.discoSheets);
        Print("passive_strikes", Game_Call(self, f_instance_number, kObjEntityAttack));
        return;
    }
    if (g_run.pauseSteps == 0) {
        for (int32_t k = 0; k < 4; ++k) {
            Print(std::string(kAnimalNames[k]) + "_full_steps", g_run.fullSteps[k]);
            Print(std::string(kAnimalNames[k]) + "_fast_steps", g_run.fastSteps[k]);
        }
        Game_SetGlobal(v_paused, true);
        for (int32_t k = 0; k < 8; ++k) {
            const CValue a = g_run.animals[k];
            g_run.pausedAt[k][0] = X(a);
            g_run.pausedAt[k][1] = Y(a);
            g_run.pausedAt[k][2] = Game_GetOf(a, v_sheet_index).Real();
        }
        g_run.discoSheets = Game_GetOf(g_run.animals[2], v_sheets)[0].Text();
    }
    if (++g_run.pauseSteps <= kPauseSteps) return;
    int32_t changed = 0;
    for (int32_t k = 0; k < 8; ++k) {
        const CValue a = g_run.animals[k];
        changed += X(a) != g_run.pausedAt[k][0] || Y(a) != g_run.pausedAt[k][1] ||
                   Game_GetOf(a, v_sheet_index).Real() != g_run.pausedAt[k][2];
    }
    Print("paused_changed", changed);
    Print("paused_disco_same",
          Game_GetOf(g_run.animals[2], v_sheets)[0].Text() == g_run.discoSheets);
    Print("paused_bat_depth",
          Game_GetOf(g_run.animals[0], v_depth).Real() + Y(g_run.animals[0]) / kWorldScale);
    Game_SetGlobal(v_paused, false);
    LoseTarget(self);
    g_run = Run();
    Probe_End(self);
}

void Step(VVObjectBase* self) {
    if (!CreatureWorld_Ready(self, &g_run.world)) return;
    if (g_run.world.cx == 0) {
        CreatureWorld_Clear(self, &g_run.world, 12, 12, 6);
        return;
    }
    if (g_run.situation < kSituationCount) {
        StepSituation(self);
    } else if (g_run.strikeSteps >= 0) {
        StepStrike(self);
    } else {
        StepPassive(self);
    }
}

const bool g_registered = Probe_Register({"creatures_ai", [](VVObjectBase*, int32_t) {}, Step});

} // namespace
