// The main menu left alone, as a player leaves it: frames a second and the cores the process
// spends on them (the software renderer's threads and the pacing's spin included), against the
// goal of 60 frames a second on at most one core. The still menu repeats its frame, which the
// frame recorder drops without drawing or presenting it: that road is printed as what it is, with
// the frames drawn and presented, beside the cost of a drawn frame, measured with every frame
// drawn and its work finished before the next step. A scenario of the game probe's runner.
#include <cstdio>
#include <optional>
#include <string>

#include "game/link/game_script.h"
#include "tests/bench/bench_clock.h"
#include "tests/bench/bench_device.h"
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

// The frames of a phase: left alone (repeats dropped), then every frame drawn and finished.
enum Phase { kAlone, kDrawn, kPhases };
const char* const kPhaseNames[kPhases] = {"left alone, repeats dropped",
                                          "every frame drawn and finished"};

struct Figures {
    double rate = 0;
    double cpuMs = 0;
    double mainCpuMs = 0;
    double cores = 0;
    std::string shown;
};

struct State {
    bool inMenu = false;
    bool done = false;
    int32_t phase = kAlone;
    int32_t frame = 0;
    double wall = 0;
    double cpu = 0;
    double mainCpu = 0;
    std::optional<CBenchFrameCount> count;
    Figures figures[kPhases];
} g;

void Room(VVObjectBase*, int32_t room) {
    if (room == kRoomMainMenu) g.inMenu = true;
}

void Start() {
    g.wall = Bench_WallMs();
    g.cpu = Bench_ProcessCpuMs();
    g.mainCpu = Bench_ThreadCpuMs();
    g.count.emplace();
}

Figures Take() {
    const double wall = Bench_WallMs() - g.wall;
    Figures f;
    f.rate = kFrames * 1000.0 / wall;
    f.cpuMs = (Bench_ProcessCpuMs() - g.cpu) / kFrames;
    f.mainCpuMs = (Bench_ThreadCpuMs() - g.mainCpu) / kFrames;
    f.cores = f.cpuMs * kFrames / wall;
    f.shown = g.count->Shown(kFrames);
    return f;
}

void Report(VVObjectBase* self) {
    const CValue application = Game_GetBuiltin(self, v_application_surface);
    const bool made = Game_Call(self, f_surface_exists, application).Bool();
    std::printf("main menu: window %d x %d, application surface %d x %d; %d frames a phase\n",
                Game_Call(self, f_window_get_width).Int(),
                Game_Call(self, f_window_get_height).Int(),
                made ? Game_Call(self, f_surface_get_width, application).Int() : 0,
                made ? Game_Call(self, f_surface_get_height, application).Int() : 0, kFrames);
    for (int32_t p = 0; p < kPhases; ++p) {
        const Figures& f = g.figures[p];
        std::printf("%s: %.1f frames a second, drawn/presented %s; CPU per frame %.2f ms "
                    "(process, renderer threads included; main thread %.2f ms); %.2f cores\n",
                    kPhaseNames[p], f.rate, f.shown.c_str(), f.cpuMs, f.mainCpuMs, f.cores);
    }
    const Figures& alone = g.figures[kAlone];
    std::printf(
        "goal, left alone: %.0f frames a second on at most %.0f core: %s\n", kGoalRate, kGoalCores,
        alone.rate >= kGoalRate - kRateSlack && alone.cores <= kGoalCores ? "met" : "missed");
    std::fflush(stdout);
    Probe_End(self);
}

void Step(VVObjectBase* self) {
    if (!g.inMenu || g.done) return;
    if (g.phase == kDrawn) BenchDevice_GameStep();
    ++g.frame;
    if (g.frame == kSettleFrames) Start();
    if (g.frame < kSettleFrames + kFrames) return;
    g.figures[g.phase] = Take();
    g.frame = 0;
    if (++g.phase < kPhases) return;
    g.done = true;
    Report(self);
}

const bool g_registered = Probe_Register({"menu_bench", Room, Step});

} // namespace
