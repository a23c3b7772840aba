// The creatures' cost in the real game: 200 animals wandering in view around the player of a new
// overworld of a fixed seed. The main thread's CPU time per frame is measured with them hidden
// (their steps run, their draws do not), with them drawn, and without them; the differences are
// the creatures' step and draw costs. The step is also timed inside the creatures' own Step
// events, which the rest of the frame does not blur, in a phase of its own so that the other
// phases pay no clock reads. Every frame is drawn, even one that repeats the last, and its work
// finished before the next step. Printed with
// the goal for the step, the frames drawn and presented, and a yardstick of the peer engine (its
// 1,000-sprite frame) measured in the same run: the peer does not do the game's work, so there
// is no ratio. A scenario of the game probe's runner.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "game/link/game_script.h"
#include "tests/bench/bench_clock.h"
#include "tests/bench/bench_device.h"
#include "tests/bench/bench_event_clock.h"
#include "tests/bench/bench_game_env.h"
#include "tests/bench/bench_peer.h"
#include "tests/game/game_probe.h"

GAME_BUILTIN_VAR(room)
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(visible)
GAME_VAR(loading)
GAME_VAR(generating)
GAME_VAR(culled)
GAME_VAR(center)
GAME_VAR(world_seed)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(instance_create_layer)
GAME_FUNCTION(instance_destroy)
GAME_FUNCTION(instance_number)
GAME_FUNCTION(instance_find)
GAME_FUNCTION(variable_instance_set)
GAME_FUNCTION(random_set_seed)

namespace {

constexpr int32_t kRoomOverworld = 2;
constexpr int32_t kObjCamera = 5;
constexpr int32_t kObjEntity = 36;
constexpr int32_t kObjPlayer = 103;
constexpr int32_t kAnimals[] = {1, 10, 32, 97};
constexpr int32_t kCreatures = 200;
constexpr int32_t kWarmFrames = 60;
constexpr int32_t kFrames = 240;
constexpr double kFrameMs = 1000.0 / 60;
constexpr double kGoalMs = 1;
// One world and one sequence of the creatures' random choices in every run, so that runs differ
// only by the machine.
constexpr double kSeed = 1;

RValue* StayCentred(VVObjectBase*, VVObjectBase*, RValue* result, int32_t, RValue**) {
    return result;
}

// Phases, each warmed up and then timed: hidden creatures with their Step events timed, hidden
// creatures, drawn creatures, none.
enum Phase { kStarting, kEvents, kHidden, kDrawn, kNone, kDone };

struct State {
    bool started = false;
    Phase phase = kStarting;
    int32_t frame = 0;
    double last = 0;
    std::vector<double> frameMs;
    double ms[kDone] = {};
    double lastSteps = 0;
    std::vector<double> frameSteps;
    double stepsMs = 0;
    int32_t culled = 0;
    // The frames since the creatures were placed, and the device's counts then.
    int32_t frames = 0;
    std::optional<CBenchFrameCount> count;
} g;

void Follow(VVObjectBase* self) {
    if (!Game_Call(self, f_instance_exists, kObjPlayer).Bool()) return;
    Game_SetOf(kObjCamera, v_center, Game_MakeMethod(StayCentred, self));
    Game_Call(self, f_variable_instance_set, kObjCamera, "x", Game_GetOf(kObjPlayer, v_x));
    Game_Call(self, f_variable_instance_set, kObjCamera, "y", Game_GetOf(kObjPlayer, v_y));
}

// The loader's Create chose a seed from the clock; the world's generation reads the global.
void SeedWorld(VVObjectBase* self, int32_t room) {
    if (room != kRoomOverworld) return;
    Game_SetGlobal(v_world_seed, kSeed);
    Game_Call(self, f_random_set_seed, kSeed);
}

// Four kinds in turn on a grid of 20 by 10 around the player, all in view.
void PlaceCreatures(VVObjectBase* self) {
    Game_Call(self, f_random_set_seed, kSeed);
    const double px = Game_GetOf(kObjPlayer, v_x).Real();
    const double py = Game_GetOf(kObjPlayer, v_y).Real();
    for (int32_t k = 0; k < kCreatures; ++k) {
        const double x = px - 760 + (k % 20) * 80;
        const double y = py - 400 + (k / 20) * 80;
        const CValue c =
            Game_Call(self, f_instance_create_layer, x, y, "Instances", kAnimals[k % 4]);
        Game_SetOf(c, v_visible, false);
    }
}

void ShowCreatures(VVObjectBase* self) {
    for (int32_t k = 0; k < Game_Call(self, f_instance_number, kObjEntity).Int(); ++k)
        Game_SetOf(Game_Call(self, f_instance_find, kObjEntity, k), v_visible, true);
}

int32_t Culled(VVObjectBase* self) {
    int32_t culled = 0;
    for (int32_t k = 0; k < Game_Call(self, f_instance_number, kObjEntity).Int(); ++k)
        culled += Game_GetOf(Game_Call(self, f_instance_find, kObjEntity, k), v_culled).Bool();
    return culled;
}

void Report(VVObjectBase* self) {
    const double step = g.ms[kHidden] - g.ms[kNone];
    const double draw = g.ms[kDrawn] - g.ms[kHidden];
    std::printf("frames drawn/presented: %s\n", g.count->Shown(g.frames).c_str());
    std::printf("frame without creatures: %.2f ms CPU (main thread, the median frame)\n",
                g.ms[kNone]);
    // A difference at or below nothing is lost in the frames' own spread.
    if (step > 0)
        std::printf("%d creatures' steps: %.2f ms CPU per frame, %.1f us each, %.0f%% of the "
                    "%.1f ms frame (goal: under %.0f ms); %d culled at the end\n",
                    kCreatures, step, 1000 * step / kCreatures, 100 * step / kFrameMs, kFrameMs,
                    kGoalMs, g.culled);
    else
        std::printf("%d creatures' steps: within the frames' spread; %d culled at the end\n",
                    kCreatures, g.culled);
    std::printf("%d creatures' steps inside their Step events: %.2f ms per frame, the median "
                "frame (goal: under %.0f ms)\n",
                kCreatures, g.stepsMs, kGoalMs);
    if (draw > 0)
        std::printf("%d creatures' draws: %.2f ms CPU per frame (main thread)\n", kCreatures,
                    draw);
    else
        std::printf("%d creatures' draws: within the frames' spread\n", kCreatures);
    std::printf("%s\n", BenchPeer_Yardstick().c_str());
    std::fflush(stdout);
    Probe_End(self);
}

// A frame that a preemption or another process's burst lands in does not move the median.
double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// Times kFrames frames after kWarmFrames, the phase's figure their median; true when it is in.
bool Timed(Phase phase) {
    ++g.frame;
    const double now = Bench_ThreadCpuMs();
    if (g.frame > kWarmFrames) g.frameMs.push_back(now - g.last);
    g.last = now;
    if (phase == kEvents && g.frame >= kWarmFrames) {
        const double total = BenchEvents_TotalMs();
        if (g.frame > kWarmFrames) g.frameSteps.push_back(total - g.lastSteps);
        g.lastSteps = total;
    }
    if (g.frame < kWarmFrames + kFrames) return false;
    g.ms[phase] = Median(g.frameMs);
    g.frameMs.clear();
    if (phase == kEvents) g.stepsMs = Median(g.frameSteps);
    g.frame = 0;
    return true;
}

void Step(VVObjectBase* self) {
    if (!g.started) {
        Game_Script(lfc_Script_scr_new_game, self);
        g.started = true;
    }
    if (Game_GetBuiltin(self, v_room) != CValue(kRoomOverworld)) return;
    Follow(self);
    if (Game_GetGlobal(v_loading).Bool() || Game_GetGlobal(v_generating).Bool()) return;
    BenchDevice_GameStep();
    ++g.frames;
    switch (g.phase) {
    case kStarting:
        Game_Call(self, f_instance_destroy, kObjEntity);
        PlaceCreatures(self);
        g.count.emplace();
        g.frames = 0;
        g.phase = kEvents;
        break;
    case kEvents:
        if (!Timed(kEvents)) break;
        BenchEvents_SetRunning(false);
        g.phase = kHidden;
        break;
    case kHidden:
        if (!Timed(kHidden)) break;
        g.culled = Culled(self);
        ShowCreatures(self);
        g.phase = kDrawn;
        break;
    case kDrawn:
        if (!Timed(kDrawn)) break;
        Game_Call(self, f_instance_destroy, kObjEntity);
        g.phase = kNone;
        break;
    case kNone:
        if (!Timed(kNone)) break;
        g.phase = kDone;
        Report(self);
        break;
    case kDone:
        break;
    }
}

// A data folder of its own, pinned, and the peer found, before the runner starts.
const bool g_environment = BenchGame_PrepareEnvironment();
// The four animals' Step events and their base's; the base's, run from an animal's own, counts
// once, in the outer one.
const bool g_wrapped =
    BenchEvents_Time({"lfc_Object_obj_bat_Step_0", "lfc_Object_obj_chicken_Step_0",
                      "lfc_Object_obj_disco_chicken_Step_0", "lfc_Object_obj_logette_Step_0",
                      "lfc_Object_obj_entity_Step_0"});
const bool g_pinned = (BenchPeer_Pin(), BenchPeer_NeedLove(), true);
const bool g_registered = Probe_Register({"creatures_bench", SeedWorld, Step});

} // namespace
