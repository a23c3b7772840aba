// Textured 32x32 quads pushed through the vertex batch per frame at 1280x720 (SDL's offscreen
// driver, Mesa's llvmpipe where there is no GPU), beside the peer engine drawing the same
// sprites in the same run: milliseconds per frame, every frame drawn, presented and finished on
// both sides, the frames drawn and presented, and the ratio of quads per frame.
#include "platform/window/window.h"
#include "runner/core/threads/timing.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/textures/gpu_texture.h"
#include "runner/gfx/textures/texture_table.h"
#include "runner/gfx/vertex/vertex_batch.h"
#include "tests/bench/bench_device.h"
#include "tests/bench/bench_peer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 720;
constexpr int32_t kWarmUpFrames = 10;
constexpr int32_t kFrames = 60;
// Ours and the peer alternate this many times; the best of each counts.
constexpr int32_t kRounds = 3;

struct Vertex {
    float u, v;
    uint32_t colour;
    float x, y, z;
};

// One frame of n quads, each reserved on its own as a sprite drawer does.
void DrawFrame(GPUTexture* texture, const std::vector<float>& xs, const std::vector<float>& ys) {
    GR_D3D_BeginFrame();
    GR_D3D_Clear(0xFF000000, 1.0f, 0, 7);
    for (size_t i = 0; i < xs.size(); ++i) {
        auto* v = static_cast<Vertex*>(
            VertexBuilder_Reserve(PRIMITIVE_TRIANGLELIST, texture, VERTEX_FORMAT_TEXTURED, 6));
        const float l = xs[i], t = ys[i], r = l + 32, b = t + 32;
        v[0] = {0, 0, 0xFFFFFFFF, l, t, 0};
        v[1] = {1, 0, 0xFFFFFFFF, r, t, 0};
        v[2] = {0, 1, 0xFFFFFFFF, l, b, 0};
        v[3] = {1, 0, 0xFFFFFFFF, r, t, 0};
        v[4] = {1, 1, 0xFFFFFFFF, r, b, 0};
        v[5] = {0, 1, 0xFFFFFFFF, l, b, 0};
    }
    GR_D3D_EndFrame(true);
}

// The timed frames' milliseconds each, and their "drawn/presented".
struct CRun {
    double ms;
    std::string shown;
};

CRun RunnerMsPerFrame(GPUTexture* texture, int32_t quads) {
    std::mt19937 random(1);
    std::vector<float> xs(static_cast<size_t>(quads)), ys(static_cast<size_t>(quads));
    for (int32_t i = 0; i < quads; ++i) {
        xs[size_t(i)] = float(random() % 1249);
        ys[size_t(i)] = float(random() % 689);
    }
    for (int32_t i = 0; i < kWarmUpFrames; ++i)
        DrawFrame(texture, xs, ys);
    BenchDevice_Finish();
    const CBenchFrameCount count;
    const int64_t start = Timing_Time();
    for (int32_t i = 0; i < kFrames; ++i) {
        BenchDevice_DrawNext();
        DrawFrame(texture, xs, ys);
        BenchDevice_Finish();
    }
    return {double(Timing_Time() - start) / 1000.0 / kFrames, count.Shown(kFrames)};
}

} // namespace

int main() {
    CWindow* window = BenchDevice_Open(kWidth, kHeight);
    if (!window) return 1;
    std::vector<uint32_t> pixels(32 * 32);
    for (uint32_t y = 0; y < 32; ++y)
        for (uint32_t x = 0; x < 32; ++x)
            pixels[y * 32 + x] = 0xFF800000 | (y * 8) << 8 | x * 8;
    const int32_t id =
        GR_Texture_CreateFromData(32, 32, pixels.data(), 32 * 32 * 4, SURFACE_FORMAT_RGBA8UNORM);
    GPUTexture* texture = GR_Texture_GetEntry(id)->gpu;

    std::printf("%8s %12s %16s %12s %16s %8s\n", "quads", "runner ms", "drawn/presented", "peer ms",
                "drawn/presented", "ratio");
    for (int32_t quads : {1000, 10000, 50000}) {
        std::string shown, peerShown;
        const CBenchPair best = BenchPeer_Alternate(
            kRounds,
            [&] {
                const CRun run = RunnerMsPerFrame(texture, quads);
                shown = run.shown;
                return run.ms;
            },
            [&] {
                const CPeerFrames run = BenchPeer_Sprites(quads, 32, kFrames);
                peerShown = BenchPeer_Shown(run.drawn, run.presented);
                return run.ms;
            });
        std::printf("%8d %12.2f %16s %12.2f %16s %8.2f\n", quads, best.ours, shown.c_str(),
                    best.peer, peerShown.c_str(), best.peer / best.ours);
        std::fflush(stdout);
    }
    GR_Texture_FreeAll();
    GR_Shutdown();
    OsWindow_Destroy(window);
    OsWindow_Shutdown();
    return 0;
}
