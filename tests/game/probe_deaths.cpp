// Scenario "deaths": the player killed in each way a table lists, one death after another: in a
// new game's overworld in the middle of an attack, a break or a roll by a blow, by a laser that
// takes its last life points, and in the boat; then down a cave hole far from the world's centre,
// beside the ladder and far from it. From the blow or hit on, every step prints whether the
// player is still dying; then the respawn (state, life, fade, place) and, a while later, the
// screen and the ground it stands on, and in the caves whether that ground is walked to from the
// ladder. At the end it prints how many rasterizer threads the software renderer runs.
#include <algorithm>
#include <cmath>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "game/link/game_script.h"
#include "tests/game/game_probe.h"
#include "tests/game/probe_block.h"
#include "tests/game/probe_caves.h"
#include "tests/game/probe_player_scene.h"

GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(room)
GAME_VAR(state)
GAME_VAR(life)
GAME_VAR(max_life)
GAME_VAR(in_boat)
GAME_VAR(roll_ticks)
GAME_VAR(selected_tile)
GAME_VAR(selected_hotbar_slot)
GAME_VAR(water)
GAME_VAR(wall_tile)
GAME_VAR(pixel_x)
GAME_VAR(pixel_y)
GAME_VAR(loading)
GAME_VAR(generating)
GAME_VAR(spawn_ladder)
GAME_VAR(fade_alpha)
GAME_VAR(MAX_X)
GAME_VAR(MAX_Y)
GAME_VAR(damage)
GAME_VAR(change_state)
GAME_VAR(set_sprite)
GAME_VAR(use_hotbar)
GAME_VAR(get_total_item)
GAME_FUNCTION(instance_number)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(instance_find)
GAME_FUNCTION(variable_instance_set)

namespace {

constexpr int32_t kNoone = -4;
constexpr int32_t kRoomCaves = 3;
constexpr double kTile = 64;
constexpr int32_t kObjCamera = 5;
constexpr int32_t kObjLadder = 90;
constexpr int32_t kObjBoat = 58;
constexpr int32_t kObjLaserRed = 92;
constexpr int32_t kObjPostProcessing = 104;
constexpr int32_t kPatience = 1500;
// Frames more for the way down and the making of the caves.
constexpr int32_t kDescentPatience = 3000;
// Steps a death may take before the respawn counts as missing: the fade to black takes 90.
constexpr int32_t kDeathLimit = 300;
// Steps after the respawn at which the screen and the ground are read.
constexpr int32_t kSettle = 120;
// Tiles around the ladder that the walk from it may cross.
constexpr int32_t kReach = 16;

enum Kind { ANIMATION, LASER, BOAT, CAVES };

struct DeathCase {
    const char* name;
    Kind kind;
    // The state and the animation shown when the blow comes.
    const char* state;
    const char* sprite;
    // In the caves: tiles right of the ladder where the blow comes.
    int32_t away;
};

const DeathCase kCases[] = {
    {"attack_windup", ANIMATION, "ATTACK_WINDUP", "ATTACK_WINDUP", 0},
    {"attack", ANIMATION, "ATTACK", "ATTACK", 0},
    {"break_windup", ANIMATION, "BREAK_WINDUP", "BREAK_WINDUP", 0},
    {"break", ANIMATION, "BREAK_WINDUP", "BREAK", 0},
    {"roll", ANIMATION, "ROLL", "ROLL", 0},
    {"laser", LASER, "", "", 0},
    {"boat", BOAT, "", "", 0},
    {"caves_ladder", CAVES, "", "", 0},
    {"caves_far", CAVES, "", "", 40},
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

bool Exists(VVObjectBase* self, const CValue& instance) {
    return Game_Call(self, f_instance_exists, instance).Bool();
}

double g_ladderX = 0;
double g_ladderY = 0;
bool g_descended = false;

void Descend(VVObjectBase* self) {
    ProbeCaves_Descend(self);
    g_descended = true;
}

// In the caves with their ladder standing, the camera on the player and its tile loaded.
bool CavesReady(VVObjectBase* self) {
    if (Game_GetBuiltin(self, v_room) != CValue(kRoomCaves) || !Exists(self, kPlayer) ||
        !Exists(self, kObjCamera))
        return false;
    Game_Call(self, f_variable_instance_set, kObjCamera, "x", Game_GetOf(kPlayer, v_x));
    Game_Call(self, f_variable_instance_set, kObjCamera, "y", Game_GetOf(kPlayer, v_y));
    if (Game_GetGlobal(v_loading).Bool() || Game_GetGlobal(v_generating).Bool() ||
        Game_GetGlobal(v_spawn_ladder).Bool())
        return false;
    // The ladder stands where the player arrived; it is read once, for the chunk that holds it
    // may be unloaded when the player is far.
    if (g_ladderX == 0 && g_ladderY == 0) {
        if (!Exists(self, kObjLadder)) return false;
        const CValue ladder = Game_Call(self, f_instance_find, kObjLadder, 0);
        g_ladderX = Game_GetOf(ladder, v_x).Real();
        g_ladderY = Game_GetOf(ladder, v_y).Real();
    }
    return ProbeBlock_TileAt(self, Game_GetOf(kPlayer, v_x).Real(),
                             Game_GetOf(kPlayer, v_y).Real()) != CValue(kNoone);
}

bool Open(const CValue& tile) {
    return tile != CValue(kNoone) && Game_GetOf(tile, v_wall_tile) == CValue(kNoone);
}

// Steps from the ladder's tile to the player's over loaded tiles without walls, within kReach
// tiles of the ladder; -1 when the walk does not get there.
int32_t WalkFromLadder(VVObjectBase* self) {
    const CValue start = ProbeBlock_TileAt(self, g_ladderX, g_ladderY);
    const CValue goal =
        ProbeBlock_TileAt(self, Game_GetOf(kPlayer, v_x).Real(), Game_GetOf(kPlayer, v_y).Real());
    if (start == CValue(kNoone) || goal == CValue(kNoone)) return -1;
    const double left = Game_GetOf(start, v_pixel_x).Real();
    const double top = Game_GetOf(start, v_pixel_y).Real();
    const auto gi = int32_t(std::lround((Game_GetOf(goal, v_pixel_x).Real() - left) / kTile));
    const auto gj = int32_t(std::lround((Game_GetOf(goal, v_pixel_y).Real() - top) / kTile));
    constexpr int32_t kSide = 2 * kReach + 1;
    std::vector<int32_t> steps(kSide * kSide, -1);
    const auto at = [](int32_t i, int32_t j) { return (j + kReach) * kSide + i + kReach; };
    std::deque<std::pair<int32_t, int32_t>> open{{0, 0}};
    steps[at(0, 0)] = 0;
    const int32_t moves[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    while (!open.empty()) {
        const auto [i, j] = open.front();
        open.pop_front();
        if (i == gi && j == gj) return steps[at(i, j)];
        for (const auto& m : moves) {
            const int32_t ni = i + m[0], nj = j + m[1];
            if (std::abs(ni) > kReach || std::abs(nj) > kReach || steps[at(ni, nj)] >= 0)
                continue;
            if (!Open(ProbeBlock_TileAt(self, left + ni * kTile + kTile / 2,
                                        top + nj * kTile + kTile / 2)))
                continue;
            steps[at(ni, nj)] = steps[at(i, j)] + 1;
            open.emplace_back(ni, nj);
        }
    }
    return -1;
}

// The software renderer's rasterizer threads running in this process.
int32_t RendererThreads() {
    int32_t threads = 0;
    std::error_code ignored;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ignored)) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        if (name.rfind("llvmpipe-", 0) == 0) ++threads;
    }
    return threads;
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
    case CAVES:
        Game_SetOf(kPlayer, v_x, g_ladderX + c.away * kTile);
        Game_SetOf(kPlayer, v_y, g_ladderY + kTile);
        Call(self, v_damage, 25);
        break;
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
    if (kCases[g_case].kind == CAVES) {
        Print(n + "_later_room", Game_GetBuiltin(self, v_room));
        Print(n + "_later_walled", !Open(tile));
        Print(n + "_walk_from_ladder", WalkFromLadder(self));
    }
    if (++g_case == kCaseCount) {
        Print("renderer_threads", RendererThreads());
        Probe_End(self);
        return;
    }
    g_phase = READY;
}

void Step(VVObjectBase* self) {
    ++g_frame;
    if (g_frame > kPatience * (g_case + 1) + (g_descended ? kDescentPatience : 0)) {
        Print("no_world", 1);
        Probe_End(self);
        return;
    }
    // Called at every step: they keep the camera on the player, wherever the respawn put it.
    const bool caves = kCases[g_case].kind == CAVES;
    const bool ready = caves ? CavesReady(self) : PlayerScene_Ready(self);
    if (g_phase == READY) {
        if (caves && !g_descended) Descend(self);
        // A death starts from a clear screen: the new game's fade-in is over.
        if (!ready || Fade() > 0) return;
        if (!caves) PlayerScene_Clear(self, 3);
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
