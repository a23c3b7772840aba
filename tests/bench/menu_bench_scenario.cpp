// The main menu left alone, as a player leaves it: frames a second and the cores the process
// spends on them (the software renderer's threads and the pacing's spin included), against the
// goal of 60 frames a second on at most one core. A scenario of the game probe's runner.
#include <cstdio>

#include "game/link/game_script.h"
#include "tests/bench/bench_clock.h"
#include "tests/bench/bench_game_env.h"
#include "tests/bench/bench_peer.h"
#include "tests/game/game_probe.h"

GAME_BUILTIN_VAR(application_surface)
GAME_FUNCTION(surface_exists)
GAME_FUNCTION(surface_get_width)
GAME_FUNCTION(surface_get_height)
GAME_FUNCTION(window_get_width)
GAME_FUNCTION(window_get_height)

namespace {

constexpr int32_t kRoomMainMenu = 1;
constexpr int32_t kSettleFrames = 60;
constexpr int32_t kFrames = 300;
constexpr double kGoalRate = 60;
// The rate counts as the goal's within a frame a second of it.
constexpr double kRateSlack = 1;
constexpr double kGoalCores = 1;

const bool g_environment = BenchGame_PrepareEnvironment();
const bool g_pinned = (BenchPeer_Pin(), true);

struct State {
    bool inMenu = false;
    bool done = false;
    int32_t frame = 0;
    double wall = 0;
    double cpu = 0;
    double mainCpu = 0;
} g;

void Room(VVObjectBase*, int32_t room) {
    if (room == kRoomMainMenu) g.inMenu = true;
}

void Report(VVObjectBase* self) {
    const double wall = Bench_WallMs() - g.wall;
    const double cpu = Bench_ProcessCpuMs() - g.cpu;
    const double mainCpu = Bench_ThreadCpuMs() - g.mainCpu;
    const double rate = kFrames * 1000.0 / wall;
    const double cores = cpu / wall;
    const CValue application = Game_GetBuiltin(self, v_application_surface);
    const bool made = Game_Call(self, f_surface_exists, application).Bool();
    std::printf("main menu: window %d x %d, application surface %d x %d; %d frames\n",
                Game_Call(self, f_window_get_width).Int(),
                Game_Call(self, f_window_get_height).Int(),
                made ? Game_Call(self, f_surface_get_width, application).Int() : 0,
                made ? Game_Call(self, f_surface_get_height, application).Int() : 0, kFrames);
    std::printf("%.1f frames a second; CPU per frame %.2f ms (process, renderer threads included; "
                "main thread %.2f ms); %.2f cores; goal: %.0f frames a second on at most %.0f "
                "core: %s\n",
                rate, cpu / kFrames, mainCpu / kFrames, cores, kGoalRate, kGoalCores,
                rate >= kGoalRate - kRateSlack && cores <= kGoalCores ? "met" : "missed");
    std::fflush(stdout);
    Probe_End(self);
}

void Step(VVObjectBase* self) {
    if (!g.inMenu || g.done) return;
    ++g.frame;
    if (g.frame == kSettleFrames) {
        g.wall = Bench_WallMs();
        g.cpu = Bench_ProcessCpuMs();
        g.mainCpu = Bench_ThreadCpuMs();
    }
    if (g.frame < kSettleFrames + kFrames) return;
    g.done = true;
    Report(self);
}

const bool g_registered = Probe_Register({"menu_bench", Room, Step});

} // namespace
