// The lighting and post-processing chain's cost in the real game: CPU time per frame of the
// overworld at a 1280 x 720 window with 32 torch lights in view, lit and through the start-up
// chain (bloom), lit without the chain, and plain (the lighting manager deactivated,
// post-processing off); rounds of the three alternate so that the machine's noise falls on all,
// and the best round of each is kept. Every frame is drawn, even one that repeats the last, and
// its work finished before the next step. Printed with the frames drawn and presented and a
// yardstick of the peer engine (its 1,000-sprite frame) measured in the same run: the peer does
// not do the game's work, so there is no ratio. A scenario of the game probe's runner. CPU time
// is the process's, so it includes the software renderer's threads, where the shading is done.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>

#include "game/link/game_script.h"
#include "tests/bench/bench_clock.h"
#include "tests/bench/bench_device.h"
#include "tests/bench/bench_game_env.h"
#include "tests/bench/bench_peer.h"
#include "tests/game/game_probe.h"

GAME_VAR(generating)
GAME_VAR(loading)
GAME_VAR(RES_WIDTH)
GAME_VAR(RES_HEIGHT)
GAME_VAR(POST_PROCESSING)
GAME_FUNCTION(room_goto)
GAME_FUNCTION(variable_instance_set)
GAME_FUNCTION(instance_create_layer)
GAME_FUNCTION(instance_activate_object)
GAME_FUNCTION(instance_deactivate_object)

namespace {

constexpr int32_t kRoomMainMenu = 1;
constexpr int32_t kRoomOverworld = 2;
constexpr int32_t kObjCamera = 5;
constexpr int32_t kObjLighting = 95;
constexpr int32_t kObjTorchLight = 117;
constexpr int32_t kLights = 32;
constexpr double kCentre = 21000;
constexpr int32_t kSettleFrames = 60;
constexpr int32_t kRoundFrames = 30;
constexpr int32_t kCycles = 2;
constexpr double kFrameMs = 1000.0 / 60;

// The frames compared, in the order of the rounds.
struct Mode {
    const char* name;
    bool lighting;
    bool chain;
};
const Mode kModes[] = {
    {"lit frame, bloom chain", true, true},
    {"lit frame, no chain", true, false},
    {"plain frame", false, false},
};
constexpr int32_t kModeCount = 3;

struct State {
    bool inWorld = false;
    int32_t frame = -1;
    double roundStart = 0;
    double best[kModeCount] = {1e30, 1e30, 1e30};
    // The device's counts when the first round began.
    std::optional<CBenchFrameCount> count;
} g;

void SetMode(VVObjectBase* self, const Mode& mode) {
    Game_SetGlobal(v_POST_PROCESSING, mode.chain);
    if (mode.lighting)
        Game_Call(self, f_instance_activate_object, kObjLighting);
    else
        Game_Call(self, f_instance_deactivate_object, kObjLighting);
}

void Room(VVObjectBase* self, int32_t room) {
    if (room == kRoomMainMenu) {
        Game_SetGlobal(v_RES_WIDTH, 1280);
        Game_SetGlobal(v_RES_HEIGHT, 720);
        Game_Call(self, f_room_goto, kRoomOverworld);
    }
    if (room != kRoomOverworld) return;
    g.inWorld = true;
    Game_Call(self, f_variable_instance_set, kObjCamera, "x", kCentre);
    Game_Call(self, f_variable_instance_set, kObjCamera, "y", kCentre);
}

// Lights in a ring across the view.
void PlaceLights(VVObjectBase* self) {
    for (int32_t i = 0; i < kLights; ++i) {
        const double x = kCentre - 900 + 1800.0 * (i % 8) / 7;
        const double y = kCentre - 480 + 960.0 * (i / 8) / 3;
        Game_Call(self, f_instance_create_layer, x, y, "Instances", kObjTorchLight);
    }
}

void Report(VVObjectBase* self) {
    for (int32_t m = 0; m < kModeCount; ++m)
        std::printf("%s (32 lights): %.2f ms CPU per frame, %.0f%% of the %.1f ms frame\n",
                    kModes[m].name, g.best[m], 100 * g.best[m] / kFrameMs, kFrameMs);
    const double plain = g.best[2];
    std::printf("lighting: %.2f ms, chain: %.2f ms CPU per frame; lit and chained / plain: %.2f\n",
                g.best[1] - plain, g.best[0] - g.best[1], g.best[0] / plain);
    std::printf("frames drawn/presented: %s\n",
                g.count->Shown(kCycles * kModeCount * kRoundFrames).c_str());
    std::printf("%s\n", BenchPeer_Yardstick().c_str());
    std::fflush(stdout);
    Probe_End(self);
}

void Step(VVObjectBase* self) {
    if (!g.inWorld) return;
    BenchDevice_GameStep();
    if (g.frame < 0) {
        if (Game_GetGlobal(v_generating).Bool() || Game_GetGlobal(v_loading).Bool()) return;
        PlaceLights(self);
        g.frame = 0;
        return;
    }
    const int32_t frame = g.frame++;
    if (frame < kSettleFrames) return;
    const int32_t at = frame - kSettleFrames;
    const int32_t round = at / kRoundFrames;
    if (at % kRoundFrames != 0) return;
    if (round > 0) {
        double& best = g.best[(round - 1) % kModeCount];
        best = std::min(best, (Bench_ProcessCpuMs() - g.roundStart) / kRoundFrames);
    }
    if (round == kCycles * kModeCount) {
        Report(self);
        return;
    }
    SetMode(self, kModes[round % kModeCount]);
    g.roundStart = Bench_ProcessCpuMs();
    if (round == 0) g.count.emplace();
}

// A data folder of its own, pinned, and the peer found, before the runner starts.
const bool g_environment = BenchGame_PrepareEnvironment();
const bool g_pinned = (BenchPeer_Pin(), BenchPeer_NeedLove(), true);
const bool g_registered = Probe_Register({"lighting_bench", Room, Step});

} // namespace
