// A room drawn through the whole draw pass at 1280x720 (SDL's offscreen driver, Mesa's llvmpipe
// where there is no GPU): a 256x256-cell tilemap of 16x16 tiles under a view scrolled each
// frame, and 5,000 instances without sprites on two layers; beside the peer engine drawing as
// many sprites of 16x16 as the view shows tiles, in the same run: milliseconds per frame (every
// frame drawn, presented and finished on both sides), the frames drawn and presented, and the
// ratio.
#include "runner/core/system/code_link.h"
#include "runner/core/threads/timing.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/pages/texture_load_manager.h"
#include "runner/layer/cameras/camera_manager.h"
#include "runner/layer/pass/draw_all.h"
#include "runner/run/objects/object_lists.h"
#include "runner/run/rooms/game_flow.h"
#include "runner/run/rooms/room.h"
#include "tests/bench/bench_device.h"
#include "tests/bench/bench_peer.h"
#include "tests/layer/layer_game.h"
#include "tests/support/game_load.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 720;
constexpr int32_t kWarmUpFrames = 10;
constexpr int32_t kFrames = 60;
// Ours and the peer alternate this many times; the best of each counts.
constexpr int32_t kRounds = 3;
// The cells a 1280x720 view of 16x16 tiles draws: one more column and row for the scroll.
constexpr int32_t kQuads = (kWidth / 16 + 1) * (kHeight / 16 + 1);

constexpr int32_t kTile = 16;

void DrawFrame(CCamera* camera, int32_t frame) {
    camera->viewX = float((frame * 3) % (4096 - kWidth));
    camera->viewY = float((frame * 2) % (4096 - kHeight));
    camera->rebuildPending = true;
    BenchDevice_DrawNext();
    GR_D3D_BeginFrame();
    Run_DrawAll();
    GR_D3D_EndFrame(true);
    BenchDevice_Finish();
}

} // namespace

int main() {
    if (!BenchDevice_Open(kWidth, kHeight)) return 1;
    TextureLoadManager_Create();
    g_TextureLoadManager->async = 0;
    if (!TestGame_Load(LayerGame_BuildBench(), TestGame_FillWithoutCode)) return 1;
    ObjectLists_Build(0);
    Room_Start(0, false);
    CCamera* camera = CameraManager::Find(Run_CurrentRoom->views[0].cameraId);

    std::string shown, peerShown;
    const auto ours = [camera, &shown] {
        for (int32_t i = 0; i < kWarmUpFrames; ++i)
            DrawFrame(camera, i);
        const CBenchFrameCount count;
        const int64_t start = Timing_Time();
        for (int32_t i = 0; i < kFrames; ++i)
            DrawFrame(camera, kWarmUpFrames + i);
        const double ms = double(Timing_Time() - start) / 1000.0 / kFrames;
        shown = count.Shown(kFrames);
        return ms;
    };
    const CBenchPair best = BenchPeer_Alternate(kRounds, ours, [&] {
        const CPeerFrames run = BenchPeer_Sprites(kQuads, kTile, kFrames);
        peerShown = BenchPeer_Shown(run.drawn, run.presented);
        return run.ms;
    });
    std::printf("%8s %8s %12s %16s %12s %16s %8s\n", "quads", "pixels", "runner ms",
                "drawn/presented", "peer ms", "drawn/presented", "ratio");
    std::printf("%8d %5dx%-2d %12.2f %16s %12.2f %16s %8.2f\n", kQuads, kTile, kTile, best.ours,
                shown.c_str(), best.peer, peerShown.c_str(), best.peer / best.ours);
    return 0;
}
