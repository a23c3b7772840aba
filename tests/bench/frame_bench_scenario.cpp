// The whole frame of the real game as a player has it: a new game's overworld at dusk in a
// 1280 x 720 window, with the full window of chunks, 100 creatures and 32 lights in view and the
// HUD. The runner's profiler splits the main thread's frame into step, draw and present; the
// process's CPU time per frame (the software renderer's threads included) is held against the
// goal; the main thread's time in the sprite and text drawing calls is set beside the whole frame
// of the peer engine drawing as many sprites and glyphs in the same run (the rasterising of ours
// is in the present and the software renderer's threads). A scenario of the game probe's runner.
#include <algorithm>
#include <cstdio>

#include "game/link/game_script.h"
#include "tests/bench/bench_clock.h"
#include "tests/bench/bench_game_env.h"
#include "tests/bench/bench_peer.h"
#include "tests/bench/frame_bench_builtins.h"
#include "tests/bench/frame_bench_profile.h"
#include "tests/game/game_probe.h"

GAME_BUILTIN_VAR(room)
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_VAR(loading)
GAME_VAR(generating)
GAME_VAR(time)
GAME_VAR(RES_WIDTH)
GAME_VAR(RES_HEIGHT)
GAME_VAR(FULLSCREEN)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(instance_create_layer)
GAME_FUNCTION(instance_destroy)
GAME_FUNCTION(display_set_sleep_margin)

namespace {

constexpr int32_t kRoomMainMenu = 1;
constexpr int32_t kRoomOverworld = 2;
constexpr int32_t kObjEntity = 36;
constexpr int32_t kObjPlayer = 103;
constexpr int32_t kObjTorchLight = 117;
constexpr int32_t kAnimals[] = {1, 10, 32, 97};
constexpr int32_t kCreatures = 100;
constexpr int32_t kLights = 32;
// The day clock's dusk: daylight has fallen to 0.1 and night begins at 0.7.
constexpr double kDusk = 0.65;
constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 720;
constexpr int32_t kSettleFrames = 120;
constexpr int32_t kFrames = 300;
constexpr int32_t kPeerFrames = 120;
constexpr int32_t kPeerLine = 100; // the peer's text comes in lines of 100 glyphs
constexpr double kGoalMs = 8;
constexpr double kFrameMs = 1000.0 / 60;

const bool g_environment = BenchGame_PrepareEnvironment();
// Pinned, and the peer found, before the runner starts its threads and the long run begins.
const bool g_pinned = (BenchPeer_Pin(), !BenchPeer_Script().empty());

struct State {
    bool started = false;
    bool placed = false;
    bool done = false; // the report is printed
    int32_t frame = 0;
    DrawBuiltinIds builtins;
    FrameProfile profile;
    double cpuMs = 0;
    double mainCpuMs = 0;
    int64_t glyphs = 0;
} g;

void Room(VVObjectBase* self, int32_t room) {
    if (room != kRoomMainMenu || g.started) return;
    Game_SetGlobal(v_RES_WIDTH, kWidth);
    Game_SetGlobal(v_RES_HEIGHT, kHeight);
    Game_SetGlobal(v_FULLSCREEN, false);
    // The pacing's last milliseconds are spun by default; the benchmark counts work, not spin.
    Game_Call(self, f_display_set_sleep_margin, 0);
    g.builtins = DrawBuiltins_Wrap();
}

// The creatures on a grid of 10 by 10 and the lights on one of 8 by 4, all in view around the
// player; the world's own creatures go first.
void Populate(VVObjectBase* self) {
    const double px = Game_GetOf(kObjPlayer, v_x).Real();
    const double py = Game_GetOf(kObjPlayer, v_y).Real();
    Game_Call(self, f_instance_destroy, kObjEntity);
    for (int32_t k = 0; k < kCreatures; ++k)
        Game_Call(self, f_instance_create_layer, px - 720 + (k % 10) * 160,
                  py - 400 + (k / 10) * 90, "Instances", kAnimals[k % 4]);
    for (int32_t i = 0; i < kLights; ++i)
        Game_Call(self, f_instance_create_layer, px - 900 + 1800.0 * (i % 8) / 7,
                  py - 480 + 960.0 * (i / 8) / 3, "Instances", kObjTorchLight);
    Game_SetGlobal(v_time, kDusk);
}

double PerFrame(double total) {
    return g.profile.frames > 0 ? total / double(g.profile.frames) : 0;
}

void Report(VVObjectBase* self) {
    const FrameProfile& p = g.profile;
    const double cpu = g.cpuMs / double(p.frames);
    const double mainCpu = g.mainCpuMs / double(p.frames);
    const auto sprites = int32_t(PerFrame(double(p.spriteCalls)) + 0.5);
    const auto glyphs = int32_t(double(g.glyphs) / double(p.frames) + 0.5);
    const int32_t peerGlyphs =
        std::max(kPeerLine, (glyphs + kPeerLine - 1) / kPeerLine * kPeerLine);
    const double peerSprites = BenchPeer_FrameMs("sprites", sprites, kPeerFrames);
    const double peerText = BenchPeer_FrameMs("text", peerGlyphs, kPeerFrames);
    const double spriteMs = PerFrame(p.sprites) / 1000;
    const double textMs = PerFrame(p.text) / 1000;
    std::printf("game frame: %d x %d, overworld at dusk, %d creatures, %d lights, HUD; %lld "
                "frames\n",
                kWidth, kHeight, kCreatures, kLights, static_cast<long long>(p.frames));
    std::printf("CPU per frame: %.2f ms (process, renderer threads included; main thread %.2f "
                "ms); goal: under %.0f ms: %s\n",
                cpu, mainCpu, kGoalMs, cpu < kGoalMs ? "met" : "missed");
    std::printf("main thread per frame (profiler, wall clock): step %.2f ms, draw %.2f ms, "
                "present %.2f ms, frame begin %.2f ms; pacing wait %.2f ms of the %.1f ms "
                "frame\n",
                PerFrame(p.body - p.draw) / 1000, PerFrame(p.draw) / 1000,
                PerFrame(p.present) / 1000, PerFrame(p.begin) / 1000, PerFrame(p.wait) / 1000,
                kFrameMs);
    std::printf("sprites: %d per frame, %.3f ms in the drawing calls (main thread); peer frame "
                "of %d sprites %.2f ms; frame / peer: %.2f (goal: at most 1)\n",
                sprites, spriteMs, sprites, peerSprites, spriteMs / peerSprites);
    std::printf("text: %d glyphs per frame, %.3f ms in the drawing calls (main thread); peer "
                "frame of %d glyphs (lines of %d) %.2f ms; frame / peer: %.2f (goal: at most "
                "1)\n",
                glyphs, textMs, peerGlyphs, kPeerLine, peerText, textMs / peerText);
    std::fflush(stdout);
    Probe_End(self);
}

void Step(VVObjectBase* self) {
    if (g.done) return;
    if (!g.started) {
        Game_Script(lfc_Script_scr_new_game, self);
        g.started = true;
    }
    if (Game_GetBuiltin(self, v_room) != CValue(kRoomOverworld)) return;
    if (Game_GetGlobal(v_loading).Bool() || Game_GetGlobal(v_generating).Bool()) return;
    if (!Game_Call(self, f_instance_exists, kObjPlayer).Bool()) return;
    if (!g.placed) {
        Populate(self);
        FrameProfile_Start();
        g.placed = true;
        return;
    }
    ++g.frame;
    if (g.frame == kSettleFrames) {
        g.profile = FrameProfile_Take(g.builtins);
        g.cpuMs = Bench_ProcessCpuMs();
        g.mainCpuMs = Bench_ThreadCpuMs();
        g.glyphs = DrawBuiltins_Glyphs();
    }
    if (g.frame < kSettleFrames + kFrames) return;
    g.profile = FrameProfile_Between(g.profile, FrameProfile_Take(g.builtins));
    g.cpuMs = Bench_ProcessCpuMs() - g.cpuMs;
    g.mainCpuMs = Bench_ThreadCpuMs() - g.mainCpuMs;
    g.glyphs = DrawBuiltins_Glyphs() - g.glyphs;
    g.done = true;
    Report(self);
}

const bool g_registered = Probe_Register({"game_frame_bench", Room, Step});

} // namespace
