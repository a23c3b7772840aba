// 10,000 live particles of 32 x 32 pixels updated and drawn per frame at 1280x720 (SDL's
// offscreen driver, Mesa's llvmpipe where there is no GPU), beside the peer engine drawing as
// many fixed sprites of that size in the same run: the update's time per step, the whole frame's
// time and the frame without the update (every frame drawn, presented and finished on both
// sides), the frames drawn and presented, and the ratio of the peer's frame to our frame without
// the update: the peer moves nothing.
#include "platform/window/window.h"
#include "runner/core/threads/timing.h"
#include "runner/core/util/random.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/textures/gpu_texture.h"
#include "runner/gfx/textures/texture_table.h"
#include "runner/particles/particles.h"
#include "tests/bench/bench_device.h"
#include "tests/bench/bench_peer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 720;
constexpr int32_t kParticles = 10000;
constexpr int32_t kWarmUpFrames = 10;
constexpr int32_t kFrames = 60;
// Ours and the peer alternate this many times; the best of each counts.
constexpr int32_t kRounds = 3;

// A system of kParticles square particles of 32 x 32 pixels over the screen, drifting with
// gravity and wiggles and living far longer than the run.
int32_t MakeSystem() {
    Particles_Init();
    Random_SetSeed(1);
    const int32_t system = ParticleSystem_CreateSlot(-1, true);
    const int32_t type = ParticleType_Create();
    ParticleType& t = *ParticleType_Get(type);
    t.shape = 2;
    t.sizeXMin = t.sizeXMax = t.sizeYMin = t.sizeYMax = 0.5f;
    t.lifeMin = t.lifeMax = 1000000;
    t.speedMin = 0;
    t.speedMax = 0.5f;
    t.speedWiggle = 0.1f;
    t.dirMin = 0;
    t.dirMax = 360;
    t.dirWiggle = 5;
    t.gravAmount = 0.001f;
    t.colourMode = PARTICLE_COLOUR_TWO;
    t.colour[1] = 0x4080FF;
    t.alpha2 = 0.8f;
    const int32_t emitter = ParticleEmitter_Create(system);
    ParticleEmitter_EmitInRegion(system, emitter, 16, 16, kWidth - 32, kHeight - 32, 0, 0, type,
                                 kParticles);
    return system;
}

struct Times {
    double updateMs;
    double frameMs;
    std::string shown; // drawn/presented
};

Times RunnerMsPerFrame(int32_t system) {
    auto frame = [&](int64_t* updateTime) {
        BenchDevice_DrawNext();
        GR_D3D_BeginFrame();
        GR_D3D_Clear(0xFF000000, 1.0f, 0, 7);
        const int64_t before = Timing_Time();
        ParticleSystem_Update(system);
        if (updateTime) *updateTime += Timing_Time() - before;
        ParticleSystem_Draw(system, 0xFFFFFF, 1);
        GR_D3D_EndFrame(true);
        BenchDevice_Finish();
    };
    for (int32_t i = 0; i < kWarmUpFrames; ++i)
        frame(nullptr);
    int64_t update = 0;
    const CBenchFrameCount count;
    const int64_t start = Timing_Time();
    for (int32_t i = 0; i < kFrames; ++i)
        frame(&update);
    return {double(update) / 1000.0 / kFrames, double(Timing_Time() - start) / 1000.0 / kFrames,
            count.Shown(kFrames)};
}

} // namespace

int main() {
    CWindow* window = BenchDevice_Open(kWidth, kHeight);
    if (!window) return 1;
    Particles_InitShapes();
    const int32_t system = MakeSystem();
    if (ParticleSystem_CountParticles(system) != kParticles) {
        std::fprintf(stderr, "the system holds %d particles\n",
                     ParticleSystem_CountParticles(system));
        return 1;
    }
    double updateMs = 1e9, frameMs = 1e9;
    std::string shown, peerShown;
    const CBenchPair best = BenchPeer_Alternate(
        kRounds,
        [&] {
            const Times t = RunnerMsPerFrame(system);
            updateMs = std::min(updateMs, t.updateMs);
            frameMs = std::min(frameMs, t.frameMs);
            shown = t.shown;
            return t.frameMs - t.updateMs;
        },
        [&] {
            const CPeerFrames run = BenchPeer_Sprites(kParticles, 32, kFrames);
            peerShown = BenchPeer_Shown(run.drawn, run.presented);
            return run.ms;
        });
    std::printf("%10s %10s %10s %14s %10s %10s %10s %8s\n", "particles", "update ms", "frame ms",
                "without update", "drawn/pres.", "peer ms", "drawn/pres.", "ratio");
    std::printf("%10d %10.3f %10.2f %14.2f %10s %10.2f %10s %8.2f\n", kParticles, updateMs, frameMs,
                best.ours, shown.c_str(), best.peer, peerShown.c_str(), best.peer / best.ours);
    Particles_Shutdown();
    GR_Texture_FreeAll();
    GR_Shutdown();
    OsWindow_Destroy(window);
    OsWindow_Shutdown();
    return 0;
}
