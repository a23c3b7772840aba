// Presenting and frame pacing on a clock moved by hand: the sync interval, sleeping until the
// frame is due, vertical-blank waits and giving them up, the drift, and the frames of a
// window-size change.
#include "runner/gfx/device/device_textures.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/device/present.h"
#include "runner/gfx/state/view_matrices.h"
#include "runner/gfx/textures/gpu_texture.h"
#include "runner/gfx/window/window_display.h"
#include "runner/gfx/window/window_resize.h"
#include "runner/lib/system/shared_runner_block.h"
#include "runner/run/frame/frame_tick.h"
#include "runner/run/window/window_proc.h"
#include "tests/gfx/gfx_fixture.h"

#include <algorithm>

namespace {

constexpr int64_t kPeriod = 16666; // 60 frames per second

class Pacing : public GfxTest {
  protected:
    void SetUp() override {
        GfxTest::SetUp();
        Init();
    }
    // The buffers were free to be remade (the ScreenTexture let go of the old one) and the
    // ScreenTexture is the new back buffer.
    void ExpectScreenTextureMadeOnNewBuffers() {
        EXPECT_EQ(console.text.find("Win32 function failed"), std::string::npos) << console.text;
        EXPECT_TRUE(GR_ScreenTexture_IsBackBuffer());
    }

    ManualClock& stepping = clock;
    FramePacing& p = g_DisplayDevice.pacing;
};

TEST_F(Pacing, AnEarlyFrameSleepsThenWaitsForTheVerticalBlank) {
    const int64_t start = stepping.Peek();
    EXPECT_FALSE(GR_D3D_WaitForFrame());
    EXPECT_EQ(gpu.vblankWaits, 1);
    // Slept to 1.5 ms before the period, then one vertical blank.
    EXPECT_NEAR(double(stepping.Peek() - start), double(kPeriod - 1500 + gpu.vblankWait), 50);
    EXPECT_EQ(p.drift, 0) << "no previous frame";

    // A frame already later than its period is not delayed.
    stepping.Advance(kPeriod + 100);
    const int64_t late = stepping.Peek();
    EXPECT_TRUE(GR_D3D_WaitForFrame());
    EXPECT_EQ(gpu.vblankWaits, 1);
    EXPECT_LT(stepping.Peek() - late, 50);
}

TEST_F(Pacing, TheDriftIsBoundedByOneDisplayPeriod) {
    gpu.vblankWait = 40000;
    GR_D3D_WaitForFrame();
    GR_D3D_WaitForFrame();
    EXPECT_EQ(p.drift, -kPeriod) << "far later than due, clamped";
    // A whole period behind: the next frame is due at once.
    EXPECT_TRUE(GR_D3D_WaitForFrame());
    EXPECT_EQ(gpu.vblankWaits, 2);
}

TEST_F(Pacing, TenLongWaitsAmongTheLastSixtyGiveUpVerticalBlanks) {
    gpu.vblankWait = 20000; // above 1.1 x the display period
    // A long wait leaves the next frame due at once, without a wait of its own.
    int32_t calls = 0;
    while (gpu.vblankWaits < 9 && calls++ < 40)
        GR_D3D_WaitForFrame();
    EXPECT_FALSE(p.vblankFallback);
    EXPECT_TRUE(console.text.empty());
    while (gpu.vblankWaits < 10 && calls++ < 40)
        GR_D3D_WaitForFrame();
    EXPECT_TRUE(p.vblankFallback);
    EXPECT_TRUE(g_VBlankCountingUnusable);
    EXPECT_EQ(console.text, "Vsync wait times out of bounds - reverting to sleep based timing\n");
    EXPECT_EQ(p.longWaits, 0);

    // Presenting now goes by the vsync flag; a resize tries vertical blanks again.
    GR_D3D_Present();
    EXPECT_EQ(gpu.vblankWaits, 10);
    EXPECT_EQ(gpu.presents.back(), 1u);
    GR_D3D_ApplyWindowResize();
    EXPECT_FALSE(p.vblankFallback);
}

TEST_F(Pacing, AnOutputWithoutVerticalBlanksFallsBackAtOnce) {
    gpu.outputAvailable = false;
    EXPECT_FALSE(GR_D3D_WaitForFrame());
    EXPECT_TRUE(p.vblankFallback);
    EXPECT_EQ(console.text, "Vsync timing not supported in this output configuration - "
                            "reverting to sleep-based timing\n");
}

TEST_F(Pacing, NoTimingNeverSleepsNorDrifts) {
    g_TimingMethod = TIMING_METHOD_NONE;
    p.drift = 123;
    const int64_t start = stepping.Peek();
    EXPECT_TRUE(GR_D3D_WaitForFrame());
    EXPECT_TRUE(GR_D3D_WaitForFrame());
    EXPECT_LT(stepping.Peek() - start, 10);
    EXPECT_EQ(p.drift, 123);
    EXPECT_EQ(gpu.vblankWaits, 0);
}

TEST_F(Pacing, TheSyncIntervalFollowsTheTimingMethod) {
    struct Case {
        int32_t method;
        int32_t vblanksPerFrame;
        bool vsync, noVSync;
        uint32_t interval;
        int32_t waits;
    };
    const Case cases[] = {
        {TIMING_METHOD_VBLANK, 0, true, false, 0, 0}, // vsync off under vertical-blank timing
        {TIMING_METHOD_VBLANK, 1, true, false, 1, 1}, {TIMING_METHOD_SLEEP, 1, true, false, 1, 0},
        {TIMING_METHOD_SLEEP, 1, false, false, 0, 0}, {TIMING_METHOD_SLEEP, 1, true, true, 0, 0},
    };
    for (const Case& c : cases) {
        g_TimingMethod = c.method;
        g_SwapInterval = c.vblanksPerFrame;
        GR_SetVSync(c.vsync);
        SharedRunnerBlock_Get().noVSync = c.noVSync;
        const int32_t waits = gpu.vblankWaits;
        GR_D3D_Present();
        EXPECT_EQ(gpu.presents.back(), c.interval) << c.method << " " << c.vblanksPerFrame;
        EXPECT_EQ(gpu.vblankWaits - waits, c.waits) << c.method << " " << c.vblanksPerFrame;
    }
    EXPECT_EQ(SharedRunnerBlock_Get().presentedCount, 1) << "counted at the second present";
}

TEST_F(Pacing, TheMeasuredRateNeverExceedsTheCompositors) {
    float compositor = 60.0f;
    EXPECT_EQ(Present_MeasureRefreshRate(60.0f, compositor, 60.0f, 144), 60.0f);
    EXPECT_EQ(Present_MeasureRefreshRate(60.0f, compositor, 144.0f, 144), 144.0f);
    EXPECT_EQ(compositor, 144.0f);
    compositor = 75.0f;
    EXPECT_EQ(Present_MeasureRefreshRate(75.0f, compositor, 0.0f, 60), 60.0f)
        << "an unknown compositor keeps its last rate; the mode's is lower";
    EXPECT_EQ(Present_MeasureRefreshRate(60.0f, compositor, 0.0f, 0), 60.0f);
}

TEST_F(Pacing, APresentThatIsAnInvalidCallRemakesTheSwapChainAndPauses) {
    SharedRunnerBlock_Get().focus = 1;
    g_TimingMethod = TIMING_METHOD_SLEEP;
    gpu.presentResults.push_back(GPU_ERROR_INVALID_CALL);
    const int64_t start = stepping.Peek();
    gpu.events.clear();
    GR_D3D_Present();
    EXPECT_NE(console.text.find("Resizing swap chain...\n"), std::string::npos);
    ExpectScreenTextureMadeOnNewBuffers();
    EXPECT_GE(stepping.Peek() - start, 1000000);
}

TEST_F(Pacing, AWindowSizeChangeRunsItsCountdownAndSkipsThePresentAtItsEnd) {
    Window_SetSize(0, 100);
    EXPECT_EQ(g_DisplayChange.countdown, 0);
    Window_SetSize(800, 20000);
    EXPECT_EQ(g_DisplayChange.countdown, 10);
    EXPECT_EQ(g_DisplayChange.width, 800);
    EXPECT_EQ(g_DisplayChange.height, TEXTURE_MAX_DIMENSION) << "never above the largest side";
    for (int i = 0; i < 9; ++i)
        GR_D3D_StepResizeCountdown();
    EXPECT_EQ(g_DisplayChange.countdown, 1);
    Window_SetSize(1024, 768);
    EXPECT_EQ(g_DisplayChange.countdown, 1) << "the reset that is due is not postponed";

    // The frame of the reset is not presented, and the pacing does not wait.
    const size_t presents = gpu.presents.size();
    GR_D3D_BeginFrame();
    GR_D3D_EndFrame(true);
    EXPECT_EQ(gpu.presents.size(), presents);
    EXPECT_FALSE(GR_D3D_WaitForFrame());
    EXPECT_EQ(gpu.vblankWaits, 0);

    gpu.events.clear();
    GR_D3D_StepResizeCountdown();
    EXPECT_EQ(g_DisplayChange.countdown, 0);
    EXPECT_EQ(g_DisplayChange.width, -1);
    EXPECT_EQ(gpu.events.front(), "ResizeBuffers 1024x768");
    EXPECT_EQ(g_DisplayDevice.windowWidth, 1024);
    EXPECT_EQ(GR_GetWindowWidth(), 1024);
    EXPECT_EQ(g_ScreenTexture->width, 1024);
    EXPECT_EQ(g_ScreenTexture->height, 768);
    int32_t width, height;
    GR_GetDisplaySize(width, height);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
}

TEST_F(Pacing, AResizeRemakesTheBuffersWithinTheLayersLimits) {
    // To the current size: the buffers and the ScreenTexture are made again all the same.
    g_DisplayChange.width = 640;
    g_DisplayChange.height = 480;
    gpu.events.clear();
    GR_D3D_ApplyWindowResize();
    EXPECT_EQ(gpu.events.front(), "ResizeBuffers 640x480");
    ExpectScreenTextureMadeOnNewBuffers();

    // An empty or oversized size never reaches the layer as it is.
    g_DisplayChange.width = 20000;
    g_DisplayChange.height = 0;
    gpu.events.clear();
    GR_D3D_ApplyWindowResize();
    EXPECT_EQ(gpu.events.front(), "ResizeBuffers 16384x1");
    EXPECT_EQ(g_ScreenTexture->width, 16384);
}

} // namespace
