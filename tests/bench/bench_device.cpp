// The drawing benchmarks' window and device.
#include "tests/bench/bench_device.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>

#include "platform/window/window.h"
#include "platform/window/window_codes.h"
#include "runner/code/settings/runner_settings.h"
#include "runner/core/threads/timing.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/device/frame_recorder.h"
#include "runner/lib/system/shared_runner_block.h"
#include "runner/run/frame/frame_tick.h"
#include "tests/bench/bench_peer.h"

CWindow* BenchDevice_Open(int32_t width, int32_t height) {
    // SDL reads this when its video part starts, so it has to be set before the window layer.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // Pinning comes before the device because threads inherit the affinity of the thread that
    // starts them.
    BenchPeer_Pin();
    BenchPeer_NeedLove();
    Timing_Init();
    if (!OsWindow_Startup()) {
        std::fprintf(stderr, "no window layer: %s\n", OsWindow_LastError());
        return nullptr;
    }
    OsRect outer{0, 0, width, height};
    OsWindowDesc desc;
    desc.style = WS_POPUP;
    desc.rect = outer;
    desc.proc = &OsWindow_DefProc;
    CWindow* window = OsWindow_Create(desc);
    SharedRunnerBlock_Init();
    SharedRunnerBlock_Get().clientWidth = width;
    SharedRunnerBlock_Get().clientHeight = height;
    g_RunnerSettings.headless = true;
    g_TimingMethod = TIMING_METHOD_NONE;
    // A failed window creation is only noticed here; the steps between do not touch the window.
    if (!window || !GR_D3D_Init(window, width, height, DISPLAY_FLAG_SHOW_ONCE)) {
        std::fprintf(stderr, "no device\n");
        return nullptr;
    }
    GR_SetVSync(false);
    return window;
}

void BenchDevice_DrawNext() {
    GR_D3D_Repaint();
}

void BenchDevice_Finish() {
    using Finish = void (*)();
    // Looked up once, on the first call, and kept for the run, so the device has to be open by
    // then.
    static const auto finish = reinterpret_cast<Finish>(SDL_GL_GetProcAddress("glFinish"));
    if (finish) finish();
}

void BenchDevice_GameStep() {
    // The old frame is finished first, so its remaining work is not counted in the new one.
    BenchDevice_Finish();
    BenchDevice_DrawNext();
}

namespace {

uint64_t Dropped() {
    // Without a recorder no frame can be dropped as a repeat, so the count is 0.
    return g_DisplayDevice.recorder ? g_DisplayDevice.recorder->RepeatsDropped() : 0;
}

} // namespace

CBenchFrameCount::CBenchFrameCount()
    : m_presents(g_DisplayDevice.presentCount), m_dropped(Dropped()) {}

std::string CBenchFrameCount::Shown(int32_t frames) const {
    // With 60 frames and 3 dropped since the constructor, the drawn part is 57.
    const auto dropped = int32_t(Dropped() - m_dropped);
    return std::to_string(frames - dropped) + "/" +
           std::to_string(g_DisplayDevice.presentCount - m_presents);
}
