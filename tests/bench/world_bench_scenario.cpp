// The world's cost in the real game: steps per second while a new overworld generates, then CPU
// time per frame with the full window of active chunks, the camera first moving one tile per
// frame and then standing still; each printed with its share of the 16.7 ms frame, the frames
// drawn and presented (every frame is drawn, even a still one that repeats the last, and its work
// finished before the next step), and a yardstick of the peer engine (its 1,000-sprite frame)
// measured in the same run: the peer does not do the game's work, so there is no ratio. A
// scenario of the game probe's runner. The world's part is the main thread's CPU time inside the
// events of the loader, the chunks and the chunk renderer (what they create counted with them),
// beside the wall time in them, which adds the waits for the software renderer inside their draws;
// the frame's is the process's CPU, so it includes the renderer's threads and everything else the
// game draws.
#include <cstdio>
#include <optional>

#include "game/link/game_script.h"
#include "tests/bench/bench_clock.h"
#include "tests/bench/bench_device.h"
#include "tests/bench/bench_event_clock.h"
#include "tests/bench/bench_game_env.h"
#include "tests/bench/bench_peer.h"
#include "tests/game/game_probe.h"

GAME_VAR(generating)
GAME_FUNCTION(room_goto)
GAME_FUNCTION(variable_instance_get)
GAME_FUNCTION(variable_instance_set)
GAME_FUNCTION(display_set_sleep_margin)

namespace {

constexpr int32_t kRoomMainMenu = 1;
constexpr int32_t kRoomOverworld = 2;
constexpr int32_t kObjCamera = 5;
constexpr int32_t kMovingFrames = 300;
constexpr int32_t kStillFrames = 120;
constexpr double kFrameMs = 1000.0 / 60;
constexpr double kTile = 64;

const bool g_environment = BenchGame_PrepareEnvironment();

// The world's events; one started inside another (a chunk made by the loader's Step, the
// parent's Step run by the overworld's) counts once, in the outer one.
const bool g_wrapped = BenchEvents_Time({
                           "lfc_Object_obj_chunk_loader_Step_0",
                           "lfc_Object_obj_chunk_loader_overworld_Step_0",
                           "lfc_Object_obj_chunk_Create_0",
                           "lfc_Object_obj_chunk_Step_0",
                           "lfc_Object_obj_chunk_Draw_0",
                           "lfc_Object_obj_chunk_renderer_Draw_0",
                       }) &&
                       (BenchEvents_CountCpu(), true);

struct State {
    bool inWorld = false;
    bool generated = false;
    int32_t generatingSteps = 0;
    double generatingStart = 0;
    double generatingEnd = 0;
    int32_t moved = 0;
    int32_t still = 0;
    double cpuStart = 0;
    double worldStart = 0;
    double worldCpuStart = 0;
    double movingMs = 0;
    double movingWorldMs = 0;
    double movingWorldCpuMs = 0;
    double cameraStart = 0;
    double cameraEnd = 0;
    // The device's counts when the world was generated.
    std::optional<CBenchFrameCount> count;
} g;

void Room(VVObjectBase* self, int32_t room) {
    if (room == kRoomMainMenu) {
        // The pacing's last milliseconds are spun by default; the benchmark counts work, not spin.
        Game_Call(self, f_display_set_sleep_margin, 0);
        Game_Call(self, f_room_goto, kRoomOverworld);
    }
    if (room != kRoomOverworld) return;
    g.inWorld = true;
    g.generatingStart = Bench_WallMs();
}

void Report(VVObjectBase* self) {
    const double generatingMs = g.generatingEnd - g.generatingStart;
    const double perFrame = g.movingMs;
    const double stillFrame = (Bench_ProcessCpuMs() - g.cpuStart) / kStillFrames;
    const double stillWorld = (BenchEvents_TotalMs() - g.worldStart) / kStillFrames;
    const double stillWorldCpu = (BenchEvents_CpuMs() - g.worldCpuStart) / kStillFrames;
    std::printf("generating: %d steps in %.0f ms, %.1f steps/s\n", g.generatingSteps, generatingMs,
                generatingMs > 0 ? g.generatingSteps * 1000.0 / generatingMs : 0);
    std::printf("camera: %.0f tiles in %d frames\n", (g.cameraEnd - g.cameraStart) / kTile,
                kMovingFrames);
    std::printf("moving, the world's part: %.2f ms of main-thread CPU per frame, %.0f%% of the "
                "%.1f ms frame (goal: under 4 ms); %.2f ms of wall time in its events, the waits "
                "for the renderer included\n",
                g.movingWorldCpuMs, 100 * g.movingWorldCpuMs / kFrameMs, kFrameMs, g.movingWorldMs);
    std::printf("moving, the whole frame: %.2f ms CPU per frame, %.0f%% of the frame\n", perFrame,
                100 * perFrame / kFrameMs);
    std::printf("still, the world's part: %.2f ms of main-thread CPU per frame, %.0f%% of the "
                "frame; %.2f ms of wall time in its events\n",
                stillWorldCpu, 100 * stillWorldCpu / kFrameMs, stillWorld);
    std::printf("still, the whole frame: %.2f ms CPU per frame, %.0f%% of the frame\n", stillFrame,
                100 * stillFrame / kFrameMs);
    std::printf("frames drawn/presented, moving and still: %s\n",
                g.count->Shown(kMovingFrames + kStillFrames).c_str());
    std::printf("%s\n", BenchPeer_Yardstick().c_str());
    std::fflush(stdout);
    Probe_End(self);
}

void Step(VVObjectBase* self) {
    if (!g.inWorld) return;
    BenchDevice_GameStep();
    if (!g.generated) {
        if (Game_GetGlobal(v_generating).Bool()) {
            ++g.generatingSteps;
            return;
        }
        g.generated = true;
        g.generatingEnd = Bench_WallMs();
        g.cpuStart = Bench_ProcessCpuMs();
        g.worldStart = BenchEvents_TotalMs();
        g.worldCpuStart = BenchEvents_CpuMs();
        g.cameraStart = Game_Call(self, f_variable_instance_get, kObjCamera, "x").Real();
        g.count.emplace();
        return;
    }
    if (g.moved < kMovingFrames) {
        const CValue x = Game_Call(self, f_variable_instance_get, kObjCamera, "x");
        Game_Call(self, f_variable_instance_set, kObjCamera, "x", x.Real() + kTile);
        if (++g.moved == kMovingFrames) {
            g.movingMs = (Bench_ProcessCpuMs() - g.cpuStart) / kMovingFrames;
            g.movingWorldMs = (BenchEvents_TotalMs() - g.worldStart) / kMovingFrames;
            g.movingWorldCpuMs = (BenchEvents_CpuMs() - g.worldCpuStart) / kMovingFrames;
            g.cameraEnd = Game_Call(self, f_variable_instance_get, kObjCamera, "x").Real();
            g.cpuStart = Bench_ProcessCpuMs();
            g.worldStart = BenchEvents_TotalMs();
            g.worldCpuStart = BenchEvents_CpuMs();
        }
        return;
    }
    if (++g.still == kStillFrames) Report(self);
}

// Pinned, and the peer found, before the runner starts its threads and the long run begins.
const bool g_pinned = (BenchPeer_Pin(), BenchPeer_NeedLove(), true);
const bool g_registered = Probe_Register({"world_bench", Room, Step});

} // namespace
