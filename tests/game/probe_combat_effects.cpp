// Scenario "combat_effects": in the caves' arena a table of lasers is launched at and past the
// player while the game is paused for its first steps, then flies; a refused hit on a rock
// raises a floating text, the golem killed by a hit leaves a burst, and a bare floating text
// appears at its caller. Every step prints where each of them is, until all are gone.
#include <string>

#include "game/link/game_script.h"
#include "tests/game/game_probe.h"
#include "tests/game/probe_arena.h"

GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(id)
GAME_BUILTIN_VAR(depth)
GAME_BUILTIN_VAR(image_alpha)
GAME_BUILTIN_VAR(image_angle)
GAME_VAR(paused)
GAME_VAR(life)
GAME_VAR(light)
GAME_VAR(move_speed)
GAME_VAR(fly_dir)
GAME_VAR(damage)
GAME_VAR(TEXT)
GAME_VAR(FONT)
GAME_VAR(y_pos)
GAME_FUNCTION(instance_create_layer)
GAME_FUNCTION(instance_destroy)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(instance_find)
GAME_FUNCTION(instance_number)

namespace {

constexpr int32_t kNoone = -4;
constexpr int32_t kObjDeathParticles = 28;
constexpr int32_t kObjFloatText = 37;
constexpr int32_t kObjLaserRed = 92;
constexpr int32_t kObjPlayer = 103;
constexpr int32_t kObjRock = 105;
constexpr int32_t kPatience = 1200;
constexpr int32_t kMaxSteps = 200;
// The player stands three tiles left of the ladder, on open ground.
constexpr double kPlayerOffsetX = -192;
// Steps from the launch during which the game stays paused.
constexpr int32_t kPausedSteps = 5;

// A laser launched at the first step from the player's position plus (dx, dy); "launched" false
// makes it without the launch script, so that it keeps the values of its Create. The light of a
// case with darkAt >= 0 is put out at that step.
struct LaserCase {
    const char* name;
    double dx, dy;
    double dir, speed, damage;
    bool launched;
    int32_t darkAt;
};

const LaserCase kLasers[] = {
    {"east", -300, 0, 0, 16, 2, true, -1},
    {"down", 0, -250, 270, 10, 1, true, -1},
    // From beyond the arena's wall ring, through it.
    {"walled", -512, 0, 0, 16, 4, true, -1},
    {"away", 0, -100, 90, 16, 8, true, 3},
    {"plain", 1850, -60, 0, 0, 0, false, -1},
};
constexpr int32_t kLaserCount = int32_t(sizeof(kLasers) / sizeof(kLasers[0]));

int32_t g_frame = 0;
int32_t g_t = -1;
CValue g_lasers[kLaserCount];
CValue g_lights[kLaserCount];
CValue g_rockText = kNoone;
CValue g_bareText = kNoone;
CValue g_burst = kNoone;

void Print(const std::string& name, const CValue& value) {
    Probe_Print(name, value);
}

bool Exists(VVObjectBase* self, const CValue& instance) {
    return Game_Call(self, f_instance_exists, instance).Bool();
}

// The newest instance of an object.
CValue Newest(VVObjectBase* self, int32_t object) {
    const int32_t n = Game_Call(self, f_instance_number, object).Int();
    return n == 0 ? CValue(kNoone) : Game_Call(self, f_instance_find, object, n - 1);
}

void Launch(VVObjectBase* self, double px, double py) {
    for (int32_t i = 0; i < kLaserCount; ++i) {
        const LaserCase& c = kLasers[i];
        const double x = px + c.dx, y = py + c.dy;
        if (c.launched)
            Game_Script(lfc_Script_scr_launch_projectile, self, x, y, kObjLaserRed, c.dir, c.speed,
                        c.damage);
        else
            Game_Call(self, f_instance_create_layer, x, y, "Instances", kObjLaserRed);
        g_lasers[i] = Newest(self, kObjLaserRed);
        g_lights[i] = Game_GetOf(g_lasers[i], v_light);
        const std::string n = c.name;
        Print(n + "_x0", x);
        Print(n + "_y0", y);
        Print(n + "_dir", Game_GetOf(g_lasers[i], v_fly_dir));
        Print(n + "_speed", Game_GetOf(g_lasers[i], v_move_speed));
        Print(n + "_damage", Game_GetOf(g_lasers[i], v_damage));
        Print(n + "_light_x0", Game_GetOf(g_lights[i], v_x));
        Print(n + "_light_y0", Game_GetOf(g_lights[i], v_y));
    }
}

// A refused hit on a rock, the golem's death and a text with no position.
void MakeEffects(VVObjectBase* self, double px, double py) {
    const CValue rock =
        Game_Call(self, f_instance_create_layer, px + 128, py + 128, "Instances", kObjRock);
    Game_CallMethodOf(self, rock, v_damage, 0);
    g_rockText = Newest(self, kObjFloatText);
    Print("rock_x", Game_GetOf(rock, v_x));
    Print("rock_y", Game_GetOf(rock, v_y));
    const CValue golem = Arena_Golem(self);
    Print("golem_x", Game_GetOf(golem, v_x));
    Print("golem_y", Game_GetOf(golem, v_y));
    Game_CallMethodOf(self, golem, v_damage, 100, Game_GetOf(kObjPlayer, v_id));
    Print("golem_gone", !Exists(self, golem));
    g_burst = Newest(self, kObjDeathParticles);
    Game_Script(lfc_Script_scr_float_text, self, 42);
    g_bareText = Newest(self, kObjFloatText);
    Print("caller_x", Game_GetBuiltin(self, v_x));
    Print("caller_y", Game_GetBuiltin(self, v_y));
    for (const auto& [name, text] :
         {std::pair{"rock_text", g_rockText}, {"bare_text", g_bareText}}) {
        Print(std::string(name) + "_x", Game_GetOf(text, v_x));
        Print(std::string(name) + "_y", Game_GetOf(text, v_y));
        Print(std::string(name) + "_depth", Game_GetOf(text, v_depth));
        Print(std::string(name) + "_font", Game_GetOf(text, v_FONT));
        Print(std::string(name) + "_text", Game_GetOf(text, v_TEXT));
    }
    Print("burst_x", Game_GetOf(g_burst, v_x));
    Print("burst_y", Game_GetOf(g_burst, v_y));
    Print("burst_depth", Game_GetOf(g_burst, v_depth));
}

// One line of facts per step; a gone instance prints 0 for "exists" and nothing else.
bool Trace(VVObjectBase* self) {
    bool any = false;
    Print("t", g_t);
    Print("life", Game_GetOf(kObjPlayer, v_life));
    for (int32_t i = 0; i < kLaserCount; ++i) {
        const std::string n = kLasers[i].name;
        const bool alive = Exists(self, g_lasers[i]);
        const bool lit = Exists(self, g_lights[i]);
        any = any || alive;
        Print(n + "_exists", alive);
        Print(n + "_lit", lit);
        if (!alive) continue;
        Print(n + "_x", Game_GetOf(g_lasers[i], v_x));
        Print(n + "_y", Game_GetOf(g_lasers[i], v_y));
        Print(n + "_angle", Game_GetOf(g_lasers[i], v_image_angle));
        Print(n + "_depth", Game_GetOf(g_lasers[i], v_depth));
        if (!lit) continue;
        Print(n + "_light_x", Game_GetOf(g_lights[i], v_x));
        Print(n + "_light_y", Game_GetOf(g_lights[i], v_y));
    }
    for (const auto& [name, text] :
         {std::pair{"rock_text", g_rockText}, {"bare_text", g_bareText}}) {
        const bool alive = Exists(self, text);
        any = any || alive;
        Print(std::string(name) + "_exists", alive);
        if (!alive) continue;
        Print(std::string(name) + "_rise", Game_GetOf(text, v_y_pos));
        Print(std::string(name) + "_alpha", Game_GetOf(text, v_image_alpha));
    }
    const bool burst = Exists(self, g_burst);
    Print("burst_exists", burst);
    return any || burst;
}

void Step(VVObjectBase* self) {
    ++g_frame;
    if (g_frame == 1) Arena_Enter(self);
    if (g_frame > kPatience) {
        Print("no_world", 1);
        Probe_End(self);
        return;
    }
    if (!Arena_Ready(self)) return;
    ++g_t;
    if (g_t == 0) {
        const double px = Arena_CentreX() + kPlayerOffsetX, py = Arena_CentreY();
        Game_SetOf(kObjPlayer, v_x, px);
        Game_SetOf(kObjPlayer, v_y, py);
        Print("px", px);
        Print("py", py);
        Print("paused_steps", kPausedSteps);
        Game_SetGlobal(v_paused, true);
        Arena_ClearCreatures(self);
        Launch(self, px, py);
        MakeEffects(self, px, py);
        return;
    }
    if (g_t == kPausedSteps) Game_SetGlobal(v_paused, false);
    for (int32_t i = 0; i < kLaserCount; ++i)
        if (kLasers[i].darkAt == g_t) Game_Call(self, f_instance_destroy, g_lights[i]);
    if (!Trace(self) || g_t == kMaxSteps) Probe_End(self);
}

const bool g_registered = Probe_Register({"combat_effects", [](VVObjectBase*, int32_t) {}, Step});

} // namespace
