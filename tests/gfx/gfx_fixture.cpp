// The recording device fixture.
#include "tests/gfx/gfx_fixture.h"

#include "runner/code/settings/runner_settings.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/device/render_target.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/gfx/state/state_cache.h"
#include "runner/gfx/state/viewport.h"
#include "runner/gfx/textures/texture_table.h"
#include "runner/gfx/vertex/vertex_batch.h"
#include "runner/lib/system/shared_runner_block.h"
#include "runner/run/frame/frame_tick.h"
#include "runner/run/window/window_proc.h"

// The console, clock and device factory are put in place before a test calls Init, since creating
// a device uses them. The display and timing globals get fixed values so that nothing carries over
// from an earlier test.
void GfxTest::SetUp() {
    g_RunnerSettings.headless = true; // reports go to the console, not to a message box
    m_savedRunner = RunnerConsole;
    RunnerConsole = &console;
    Clock_Set(&clock);
    gpu.clock = &clock;
    Gpu_SetFactory(&gpu);
    SharedRunnerBlock_Init();
    g_DisplayChange = DisplayChange();
    g_TimingMethod = TIMING_METHOD_VBLANK;
    g_SwapInterval = 1;
    g_TargetFrameRate = 60;
}

void GfxTest::TearDown() {
    GR_Texture_FreeAll();
    GR_Shutdown();
    // The staging memory is freed before the batch is overwritten on the next line, which would
    // lose the pointer.
    MemoryManager::Free(g_VertexBatch.staging);
    g_VertexBatch = VertexBatch();
    g_DisplayDevice = DisplayDevice();
    g_StateCache = GR_StateCache();
    GR_RenderTarget_Reset();
    g_Viewport = ViewportRect();
    // A test may end with states still pushed; the stack is static and would pass them on to the
    // next test.
    while (RenderStateManager::StackDepth() > 0)
        RenderStateManager::PopStates(false);
    EXPECT_EQ(g_RecordedLiveObjects, 0) << "every GPU object is released at shut-down";
    Gpu_SetFactory(nullptr);
    Clock_Set(nullptr);
    RunnerConsole = m_savedRunner;
    g_RunnerSettings.headless = false;
}

void GfxTest::Init(uint32_t flags, int32_t width, int32_t height) {
    SharedRunnerBlock& block = SharedRunnerBlock_Get();
    block.clientWidth = width;
    block.clientHeight = height;
    // The block holds the size by now, because the device clamps its drawing size to it. A failed
    // assertion leaves Init only, and the calling test runs on.
    ASSERT_TRUE(GR_D3D_Init(nullptr, width, height, flags));
    // A first large batch, as any game draws one, leaves room for the tests' batches to join.
    VertexBuilder_Reserve(PRIMITIVE_POINTLIST, nullptr, VERTEX_FORMAT_COLOUR, 4096);
    VertexBuilder_Flush();
    VertexBuilder_EndFrame();
    // The warm-up batch is wiped from the counter, the draws, the logs and the console, so a test
    // sees just its own work.
    g_VertexBatch.batchesDrawn = 0;
    TakeDraws();
    Context().log.clear();
    Context().clears.clear();
    console.text.clear();
}

// Swapping empties the recorded list, so a second call returns only what was drawn since the
// first. Without a context the result is empty.
std::vector<RecDraw> GfxTest::TakeDraws() {
    std::vector<RecDraw> draws;
    if (gpu.context) draws.swap(gpu.context->draws);
    return draws;
}
