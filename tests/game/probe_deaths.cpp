// Scenario "deaths": the player killed in each way a table lists, in a new game's overworld, one
// death after another: in the middle of an attack, a break or a roll by a blow, by a laser that
// takes its last life points, and in the boat. From the blow or hit on, every step prints
// whether the player is still dying; then the respawn (state, life, fade, place) and, a while
// later, the screen and the ground it stands on.
#include <algorithm>
#include <string>

#include "game/link/game_script.h"
#include "tests/game/game_probe.h"
#include "tests/game/probe_block.h"
#include "tests/game/probe_player_scene.h"

GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_VAR(state)
GAME_VAR(life)
GAME_VAR(max_life)
GAME_VAR(in_boat)
GAME_VAR(roll_ticks)
GAME_VAR(selected_tile)
GAME_VAR(selected_hotbar_slot)
GAME_VAR(water)
GAME_VAR(fade_alpha)
GAME_VAR(MAX_X)
GAME_VAR(MAX_Y)
GAME_VAR(damage)
GAME_VAR(change_state)
GAME_VAR(set_sprite)
GAME_VAR(use_hotbar)
GAME_VAR(get_total_item)
GAME_FUNCTION(instance_number)

namespace {

constexpr int32_t kNoone = -4;
constexpr int32_t kObjBoat = 58;
constexpr int32_t kObjLaserRed = 92;
constexpr int32_t kObjPostProcessing = 104;
constexpr int32_t kPatience = 1500;
// Steps a death may take before the respawn counts as missing: the fade to black takes 90.
constexpr int32_t kDeathLimit = 300;
// Steps after the respawn at which the screen and the ground are read.
constexpr int32_t kSettle = 120;

enum Kind { ANIMATION, LASER, BOAT };

struct DeathCase {
    const char* name;
    Kind kind;
    // The state and the animation shown when the blow comes.
    const char* state;
    const char* sprite;
};

const DeathCase kCases[] = {
    {"attack_windup", ANIMATION, "ATTACK_WINDUP", "ATTACK_WINDUP"},
    {"attack", ANIMATION, "ATTACK", "ATTACK"},
    {"break_windup", ANIMATION, "BREAK_WINDUP", "BREAK_WINDUP"},
    {"break", ANIMATION, "BREAK_WINDUP", "BREAK"},
    {"roll", ANIMATION, "ROLL", "ROLL"},
    {"laser", LASER, "", ""},
    {"boat", BOAT, "", ""},
};
constexpr int32_t kCaseCount = int32_t(sizeof(kCases) / sizeof(kCases[0]));

const CValue kPlayer(kPlayerObject);

void Print(const std::string& name, const CValue& value) {
    Probe_Print(name, value);
}

template <class... A> CValue Call(VVObjectBase* self, const NameRef& method, const A&... args) {
    return Game_CallMethodOf(self, kPlayer, method, args...);
}

double Fade() {
    return Game_GetOf(kObjPostProcessing, v_fade_alpha).Real();
}

bool Dying() {
    return Game_GetOf(kPlayer, v_state) == CValue("DYING");
}

// Boats in the inventory and lying in the world.
double Boats(VVObjectBase* self) {
    return Call(self, v_get_total_item, kObjBoat).Real() +
           Game_Call(self, f_instance_number, kObjBoat).Real();
}

// The blow, hit or boarding that starts the case's death.
void Strike(VVObjectBase* self, const DeathCase& c) {
    const double px = Game_GetOf(kPlayer, v_x).Real(), py = Game_GetOf(kPlayer, v_y).Real();
    switch (c.kind) {
    case ANIMATION:
        Call(self, v_change_state, c.state);
        Call(self, v_set_sprite, c.sprite);
        Game_SetOf(kPlayer, v_roll_ticks, 20);
        Call(self, v_damage, 25);
        break;
    case LASER:
        // Two points left, and a laser of two flying at the player from 100 pixels.
        Game_SetOf(kPlayer, v_life, 2);
        Game_Script(lfc_Script_scr_launch_projectile, self, px - 100, py, kObjLaserRed, 0, 8, 2);
        break;
    case BOAT: {
        // Boarded from the tile below, which is water.
        const CValue water = PlayerScene_Tile(self, 0, 1);
        Game_SetOf(water, v_water, true);
        PlayerScene_Give(self, 0, kObjBoat, 1);
        Game_SetOf(kPlayer, v_selected_hotbar_slot, 0);
        Game_SetOf(kPlayer, v_selected_tile, water);
        Call(self, v_use_hotbar);
        Print(std::string(c.name) + "_boarded", Game_GetOf(kPlayer, v_in_boat));
        Call(self, v_damage, 25);
        break;
    }
    }
}

enum Phase { READY, WATCH, SETTLE };

int32_t g_frame = 0;
int32_t g_case = 0;
Phase g_phase = READY;
int32_t g_steps = 0;
bool g_died = false;
int32_t g_early = 0;
double g_peak = 0;

void PrintRespawn(VVObjectBase* self, const std::string& n) {
    Print(n + "_respawn_steps", g_steps);
    Print(n + "_respawn_state", Game_GetOf(kPlayer, v_state));
    Print(n + "_respawn_life", Game_GetOf(kPlayer, v_life));
    Print(n + "_respawn_max_life", Game_GetOf(kPlayer, v_max_life));
    Print(n + "_peak_fade", g_peak);
    Print(n + "_dx", Game_GetOf(kPlayer, v_x).Real() - Game_GetGlobal(v_MAX_X).Real() / 2);
    Print(n + "_dy", Game_GetOf(kPlayer, v_y).Real() - Game_GetGlobal(v_MAX_Y).Real() / 2);
    Print(n + "_in_boat", Game_GetOf(kPlayer, v_in_boat));
    Print(n + "_boats", Boats(self));
}

void Watch(VVObjectBase* self) {
    const std::string n = kCases[g_case].name;
    ++g_steps;
    g_peak = std::max(g_peak, Fade());
    if (Dying()) g_died = true;
    // Back on its feet without its life: a death that never ends in a respawn.
    if (g_died && !Dying() && !(Game_GetOf(kPlayer, v_life) > CValue(0))) ++g_early;
    const bool respawned = g_died && !Dying() && Game_GetOf(kPlayer, v_life) > CValue(0);
    if (!respawned && g_steps < kDeathLimit) return;
    Print(n + "_died", g_died);
    Print(n + "_not_dying_without_life", g_early);
    if (respawned) {
        PrintRespawn(self, n);
    } else {
        // A death that never ended is ended here, so that the next case starts as it should.
        Game_SetOf(kPlayer, v_life, Game_GetOf(kPlayer, v_max_life));
        Game_SetOf(kPlayer, v_in_boat, false);
        Call(self, v_change_state, "IDLE");
        Game_Script(lfc_Script_scr_fade, self, false);
    }
    g_steps = 0;
    g_phase = SETTLE;
}

void Settle(VVObjectBase* self) {
    const std::string n = kCases[g_case].name;
    if (++g_steps < kSettle) return;
    const CValue tile =
        ProbeBlock_TileAt(self, Game_GetOf(kPlayer, v_x).Real(), Game_GetOf(kPlayer, v_y).Real());
    if (tile == CValue(kNoone)) return;
    Print(n + "_later_fade", Fade());
    Print(n + "_later_state", Game_GetOf(kPlayer, v_state));
    Print(n + "_later_on_water", Game_GetOf(tile, v_water));
    Print(n + "_later_in_boat", Game_GetOf(kPlayer, v_in_boat));
    if (++g_case == kCaseCount) {
        Probe_End(self);
        return;
    }
    g_phase = READY;
}

void Step(VVObjectBase* self) {
    ++g_frame;
    if (g_frame > kPatience * (g_case + 1)) {
        Print("no_world", 1);
        Probe_End(self);
        return;
    }
    // Called at every step: it keeps the camera on the player, wherever the respawn put it.
    const bool ready = PlayerScene_Ready(self);
    if (g_phase == READY) {
        // A death starts from a clear screen: the new game's fade-in is over.
        if (!ready || Fade() > 0) return;
        PlayerScene_Clear(self, 3);
        g_steps = 0;
        g_died = false;
        g_early = 0;
        g_peak = 0;
        Strike(self, kCases[g_case]);
        g_phase = WATCH;
    } else if (g_phase == WATCH) {
        Watch(self);
    } else {
        Settle(self);
    }
}

const bool g_registered = Probe_Register({"deaths", [](VVObjectBase*, int32_t) {}, Step});

} // namespace
