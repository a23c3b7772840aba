// The whole frame of the real game as a player has it: a new game's overworld by day, or by night
// with a torch beside the player (GAME_FRAME_BENCH_SCENE=day or night, night by default), in a
// window of 1280 x 720 or 1920 x 1080 drawn through surfaces of that size
// (GAME_FRAME_BENCH_SIZE=1280x720 or 1920x1080, 1280 x 720 by default), with the full window of
// chunks, 200 creatures in view and the HUD. Every frame is drawn, even one that repeats the last,
// and its work finished before the next step. The runner's profiler splits the main thread's
// frame into step, draw and present; the frame's wall time less the pacing's wait and the
// process's CPU time per frame (the software renderer's threads included) are held against the
// goals, with the frames drawn and presented. The frame's sprites and text are counted with the
// main thread's time in their drawing calls; the peer engine cannot do the game's work, so beside
// them stand yardsticks, measured in the same run: LÖVE drawing as many sprites of 32 x 32 and as
// many glyphs of its 14-pixel font in its own 1280 x 720 window, never a ratio. A scenario of the
// game probe's runner.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>

#include "game/link/game_script.h"
#include "tests/bench/bench_clock.h"
#include "tests/bench/bench_device.h"
#include "tests/bench/bench_game_env.h"
#include "tests/bench/bench_peer.h"
#include "tests/bench/frame_bench_builtins.h"
#include "tests/bench/frame_bench_profile.h"
#include "tests/game/game_probe.h"

GAME_BUILTIN_VAR(room)
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(application_surface)
GAME_VAR(loading)
GAME_VAR(generating)
GAME_VAR(time)
GAME_VAR(RES_WIDTH)
GAME_VAR(RES_HEIGHT)
GAME_VAR(FULLSCREEN)
GAME_VAR(WINDOW_WIDTH)
GAME_VAR(WINDOW_HEIGHT)
GAME_VAR(surfaces)
GAME_VAR(world_seed)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(instance_create_layer)
GAME_FUNCTION(instance_destroy)
GAME_FUNCTION(display_set_sleep_margin)
GAME_FUNCTION(surface_exists)
GAME_FUNCTION(surface_resize)
GAME_FUNCTION(window_set_size)
GAME_FUNCTION(display_set_gui_size)
GAME_FUNCTION(surface_get_width)
GAME_FUNCTION(surface_get_height)
GAME_FUNCTION(random_set_seed)

namespace {

constexpr int32_t kRoomMainMenu = 1;
constexpr int32_t kRoomOverworld = 2;
constexpr int32_t kObjEntity = 36;
constexpr int32_t kObjPlayer = 103;
constexpr int32_t kObjTorchLight = 117;
constexpr int32_t kObjPostProcessing = 104;
constexpr int32_t kAnimals[] = {1, 10, 32, 97};
constexpr int32_t kCreatures = 200;
// One world and one sequence of the creatures' random choices in every run, so that runs differ
// only by the machine.
constexpr double kSeed = 1;
// The day clock's noon and midnight.
constexpr double kNoon = 0.35;
constexpr double kMidnight = 0.85;
// The torch stands this far right of the player.
constexpr double kTorchOffset = 40;
constexpr int32_t kSettleFrames = 120;
constexpr int32_t kFrames = 300;
constexpr int32_t kPeerFrames = 120;
constexpr int32_t kPeerLine = 100; // the peer's text comes in lines of 100 glyphs
constexpr double kFrameMs = 1000.0 / 60;

// The scene and window the environment chose, with their goals: wall time per frame, and the
// process's CPU time per frame.
struct Frame {
    bool night;
    int32_t width;
    int32_t height;
    double wallGoalMs;
    double cpuGoalMs;
};

Frame ChooseFrame() {
    const char* scene = std::getenv("GAME_FRAME_BENCH_SCENE");
    const char* size = std::getenv("GAME_FRAME_BENCH_SIZE");
    const bool night = !scene || std::strcmp(scene, "night") == 0;
    const bool large = size && std::strcmp(size, "1920x1080") == 0;
    if ((scene && !night && std::strcmp(scene, "day") != 0) ||
        (size && !large && std::strcmp(size, "1280x720") != 0)) {
        std::fprintf(stderr, "game_frame_bench: GAME_FRAME_BENCH_SCENE is day or night, "
                             "GAME_FRAME_BENCH_SIZE is 1280x720 or 1920x1080\n");
        std::exit(1);
    }
    return large ? Frame{night, 1920, 1080, 33, 120} : Frame{night, 1280, 720, 1000.0 / 60, 8};
}

const Frame g_frame = ChooseFrame();
const bool g_environment = BenchGame_PrepareEnvironment();
// Pinned, and the peer found, before the runner starts its threads and the long run begins.
const bool g_pinned = (BenchPeer_Pin(), BenchPeer_NeedLove(), true);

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
    double wallMs = 0;
    std::optional<CBenchFrameCount> count;
} g;

// The window, the GUI layer and (once the overworld is drawn) the application surface and the
// post-processing surfaces made from it are all of the chosen size; the view still shows the same
// part of the world, scaled into them.
void Room(VVObjectBase* self, int32_t room) {
    // The loader's Create chose a seed from the clock; the world's generation reads the global.
    if (room == kRoomOverworld) {
        Game_SetGlobal(v_world_seed, kSeed);
        Game_Call(self, f_random_set_seed, kSeed);
    }
    if (room != kRoomMainMenu || g.started) return;
    Game_SetGlobal(v_RES_WIDTH, g_frame.width);
    Game_SetGlobal(v_RES_HEIGHT, g_frame.height);
    Game_SetGlobal(v_WINDOW_WIDTH, g_frame.width);
    Game_SetGlobal(v_WINDOW_HEIGHT, g_frame.height);
    Game_SetGlobal(v_FULLSCREEN, false);
    Game_Call(self, f_window_set_size, g_frame.width, g_frame.height);
    Game_Call(self, f_display_set_gui_size, g_frame.width, g_frame.height);
    // The pacing's last milliseconds are spun by default; the benchmark counts work, not spin.
    Game_Call(self, f_display_set_sleep_margin, 0);
    g.builtins = DrawBuiltins_Wrap();
}

// The creatures on a grid of 20 by 10, all in view around the player, and by night the torch
// beside the player; the world's own creatures go first.
void Populate(VVObjectBase* self) {
    const double px = Game_GetOf(kObjPlayer, v_x).Real();
    const double py = Game_GetOf(kObjPlayer, v_y).Real();
    Game_Call(self, f_instance_destroy, kObjEntity);
    for (int32_t k = 0; k < kCreatures; ++k)
        Game_Call(self, f_instance_create_layer, px - 760 + (k % 20) * 80, py - 400 + (k / 20) * 90,
                  "Instances", kAnimals[k % 4]);
    if (g_frame.night)
        Game_Call(self, f_instance_create_layer, px + kTorchOffset, py, "Instances",
                  kObjTorchLight);
    Game_SetGlobal(v_time, g_frame.night ? kMidnight : kNoon);
}

// "W x H" of a surface, or "none".
std::string SurfaceSize(VVObjectBase* self, const CValue& surface) {
    if (!Game_Call(self, f_surface_exists, surface).Bool()) return "none";
    return std::to_string(Game_Call(self, f_surface_get_width, surface).Int()) + " x " +
           std::to_string(Game_Call(self, f_surface_get_height, surface).Int());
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
    const double wait = PerFrame(p.wait) / 1000;
    const double whole = g.wallMs / double(p.frames) - wait;
    std::printf("game frame: %d x %d, overworld %s, %d creatures, HUD; %lld frames, "
                "drawn/presented %s\n",
                g_frame.width, g_frame.height, g_frame.night ? "by night with the torch" : "by day",
                kCreatures, static_cast<long long>(p.frames),
                g.count->Shown(int32_t(p.frames)).c_str());
    const CValue work = Game_GetOf(kObjPostProcessing, v_surfaces);
    const std::string sizes[] = {SurfaceSize(self, Game_GetBuiltin(self, v_application_surface)),
                                 SurfaceSize(self, work[0]), SurfaceSize(self, work[1])};
    std::printf("surfaces drawn into: application %s, post-processing %s and %s\n",
                sizes[0].c_str(), sizes[1].c_str(), sizes[2].c_str());
    const std::string named =
        std::to_string(g_frame.width) + " x " + std::to_string(g_frame.height);
    if (std::any_of(std::begin(sizes), std::end(sizes),
                    [&](const std::string& size) { return size != named; })) {
        std::fprintf(stderr, "game_frame_bench: the frame was not drawn at %s\n", named.c_str());
        std::exit(1);
    }
    std::printf("CPU per frame: %.2f ms (process, renderer threads included; main thread %.2f "
                "ms); goal: under %.0f ms: %s\n",
                cpu, mainCpu, g_frame.cpuGoalMs, cpu < g_frame.cpuGoalMs ? "met" : "missed");
    std::printf("main thread per frame (profiler, wall clock): step %.2f ms, draw %.2f ms, "
                "present %.2f ms, frame begin %.2f ms; pacing wait %.2f ms of the %.1f ms "
                "frame\n",
                PerFrame(p.body - p.draw) / 1000, PerFrame(p.draw) / 1000,
                PerFrame(p.present) / 1000, PerFrame(p.begin) / 1000, wait, kFrameMs);
    std::printf("whole frame (wall, each frame's work finished, the pacing's wait left out): "
                "%.2f ms; goal: at most %.1f ms: %s\n",
                whole, g_frame.wallGoalMs, whole <= g_frame.wallGoalMs ? "met" : "missed");
    std::printf("sprites: %d per frame, %.3f ms in the drawing calls (main thread)\n", sprites,
                PerFrame(p.sprites) / 1000);
    std::printf("text: %d glyphs per frame, %.3f ms in the drawing calls (main thread)\n", glyphs,
                PerFrame(p.text) / 1000);
    // The peer's text comes in whole lines.
    const int32_t peerGlyphs =
        std::max(kPeerLine, (glyphs + kPeerLine / 2) / kPeerLine * kPeerLine);
    const CPeerFrames peerSprites = BenchPeer_Sprites(sprites, 32, kPeerFrames);
    const CPeerFrames peerText = BenchPeer_Text(peerGlyphs, kPeerFrames);
    const CPeerFrames peerEmpty = BenchPeer_Sprites(0, 32, kPeerFrames);
    std::printf("yardsticks (LÖVE in a 1280 x 720 window, each frame finished): %d sprites of "
                "32 x 32 take %.2f ms a frame, %d glyphs %.2f ms, an empty frame %.2f ms\n",
                sprites, peerSprites.ms, peerGlyphs, peerText.ms, peerEmpty.ms);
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
        // The camera sized the application surface to its view at the room start.
        Game_Call(self, f_surface_resize, Game_GetBuiltin(self, v_application_surface),
                  g_frame.width, g_frame.height);
        Game_Call(self, f_random_set_seed, kSeed);
        Populate(self);
        FrameProfile_Start();
        g.placed = true;
        return;
    }
    BenchDevice_GameStep();
    ++g.frame;
    if (g.frame == kSettleFrames) {
        g.profile = FrameProfile_Take(g.builtins);
        g.cpuMs = Bench_ProcessCpuMs();
        g.mainCpuMs = Bench_ThreadCpuMs();
        g.wallMs = Bench_WallMs();
        g.glyphs = DrawBuiltins_Glyphs();
        g.count.emplace();
    }
    if (g.frame < kSettleFrames + kFrames) return;
    g.profile = FrameProfile_Between(g.profile, FrameProfile_Take(g.builtins));
    g.cpuMs = Bench_ProcessCpuMs() - g.cpuMs;
    g.mainCpuMs = Bench_ThreadCpuMs() - g.mainCpuMs;
    g.wallMs = Bench_WallMs() - g.wallMs;
    g.glyphs = DrawBuiltins_Glyphs() - g.glyphs;
    g.done = true;
    Report(self);
}

const bool g_registered = Probe_Register({"game_frame_bench", Room, Step});

} // namespace
