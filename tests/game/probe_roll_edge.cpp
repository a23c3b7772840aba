// "player_roll_edge": a new game's player is taken to each edge of the world in turn, a tile
// inside it on cleared ground, steps toward the edge and rolls on with the keyboard; the probe
// prints where each roll left the player and the world's bounds.
#include <algorithm>
#include <iterator>
#include <string>

#include "game/link/game_script.h"
#include "tests/game/game_probe.h"
#include "tests/game/probe_player_scene.h"

GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_VAR(state)
GAME_VAR(roll_cd)
GAME_VAR(MIN_X)
GAME_VAR(MAX_X)
GAME_VAR(MIN_Y)
GAME_VAR(MAX_Y)
GAME_FUNCTION(keyboard_key_press)
GAME_FUNCTION(keyboard_key_release)

namespace {

constexpr int32_t kKeyCtrl = 17;
constexpr int32_t kPatience = 4000;
// A roll lasts 20 steps; a few more see it ended.
constexpr int32_t kRollSteps = 26;
// How far inside the edge the player is taken before the tile centre is found.
constexpr double kInside = 20;

struct Edge {
    const char* name;
    int32_t key;
    double dx;
    double dy;
};

const Edge kEdges[] = {
    {"left", 'A', -1, 0}, {"right", 'D', 1, 0}, {"top", 'W', 0, -1}, {"bottom", 'S', 0, 1}};

enum Phase { TAKE, LOAD, STEP, ROLL, WATCH };

void Print(const std::string& name, const CValue& value) {
    Probe_Print(name, value);
}

const CValue kPlayer(kPlayerObject);

double Coord(const NameRef& axis) {
    return Game_GetOf(kPlayer, axis).Real();
}

int32_t g_frame = 0;
size_t g_edge = 0;
Phase g_phase = TAKE;
int32_t g_steps = 0;
bool g_rolled = false;
double g_far = 0;

// How far past the bounds the player stands, 0 when inside.
double Outside() {
    const double x = Coord(v_x);
    const double y = Coord(v_y);
    return std::max({Game_GetGlobal(v_MIN_X).Real() - x, x - Game_GetGlobal(v_MAX_X).Real(),
                     Game_GetGlobal(v_MIN_Y).Real() - y, y - Game_GetGlobal(v_MAX_Y).Real(), 0.0});
}

// The player a little inside the edge, halfway along it.
void Take(const Edge& e) {
    const double minX = Game_GetGlobal(v_MIN_X).Real(), maxX = Game_GetGlobal(v_MAX_X).Real();
    const double minY = Game_GetGlobal(v_MIN_Y).Real(), maxY = Game_GetGlobal(v_MAX_Y).Real();
    double x = (minX + maxX) / 2, y = (minY + maxY) / 2;
    if (e.dx < 0) x = minX + kInside;
    if (e.dx > 0) x = maxX - kInside;
    if (e.dy < 0) y = minY + kInside;
    if (e.dy > 0) y = maxY - kInside;
    Game_SetOf(kPlayer, v_x, x);
    Game_SetOf(kPlayer, v_y, y);
}

void Report(const Edge& e) {
    const std::string name = std::string("roll_") + e.name;
    Print(name + "_rolled", g_rolled);
    Print(name + "_outside", g_far);
    Print(name + "_x", Coord(v_x));
    Print(name + "_y", Coord(v_y));
}

void RollEdgeStep(VVObjectBase* self) {
    if (++g_frame > kPatience) {
        Print("no_world", 1);
        Probe_End(self);
        return;
    }
    const bool ready = PlayerScene_Ready(self);
    if (g_phase == TAKE) {
        if (!ready) return;
        if (g_edge == 0) {
            Print("MIN_X", Game_GetGlobal(v_MIN_X));
            Print("MAX_X", Game_GetGlobal(v_MAX_X));
            Print("MIN_Y", Game_GetGlobal(v_MIN_Y));
            Print("MAX_Y", Game_GetGlobal(v_MAX_Y));
        }
        Take(kEdges[g_edge]);
        g_phase = LOAD;
        return;
    }
    const Edge& e = kEdges[g_edge];
    if (g_phase == LOAD) {
        // The last roll's cooldown runs out before the next.
        if (!ready || Game_GetOf(kPlayer, v_roll_cd) > CValue(0)) return;
        PlayerScene_Clear(self, 3);
        Print(std::string("roll_") + e.name + "_start_x", Coord(v_x));
        Print(std::string("roll_") + e.name + "_start_y", Coord(v_y));
        Game_Call(self, f_keyboard_key_press, e.key);
        g_phase = STEP;
    } else if (g_phase == STEP) {
        Game_Call(self, f_keyboard_key_release, e.key);
        Game_Call(self, f_keyboard_key_press, kKeyCtrl);
        g_phase = ROLL;
    } else if (g_phase == ROLL) {
        Game_Call(self, f_keyboard_key_release, kKeyCtrl);
        g_rolled = false;
        g_far = 0;
        g_steps = 0;
        g_phase = WATCH;
    } else {
        g_rolled = g_rolled || Game_GetOf(kPlayer, v_state) == CValue("ROLL");
        g_far = std::max(g_far, Outside());
        if (++g_steps < kRollSteps) return;
        Report(e);
        if (++g_edge == std::size(kEdges)) {
            Probe_End(self);
            return;
        }
        g_phase = TAKE;
    }
}

const bool g_registered =
    Probe_Register({"player_roll_edge", [](VVObjectBase*, int32_t) {}, RollEdgeStep});

} // namespace
