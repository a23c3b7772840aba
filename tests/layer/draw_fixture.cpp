// The recording device under the layer game.
#include "tests/layer/draw_fixture.h"

#include "runner/code/settings/runner_settings.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/draw/surfaces/surface_table.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/device/render_target.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/gfx/state/state_cache.h"
#include "runner/gfx/state/viewport.h"
#include "runner/gfx/textures/texture_table.h"
#include "runner/gfx/vertex/vertex_batch.h"
#include "runner/layer/cameras/view_ports.h"
#include "runner/layer/pass/application_surface.h"
#include "runner/layer/pass/draw_gui.h"
#include "runner/lib/system/shared_runner_block.h"
#include "runner/run/frame/frame_tick.h"
#include "runner/run/window/window_proc.h"

// Sets the layer game on a display device made over a recording GPU, and takes it down again.
// SetUp only installs the clock and the GPU factory and clears the draw state; a test then calls
// Init, which makes the device and begins a frame, before it draws. TearDown puts the globals
// back, since they outlive the fixture.
void DrawGameTest::SetUp() {
    LayerGameTest::SetUp();
    g_RunnerSettings.headless = true;
    Clock_Set(&clock);
    gpu.clock = &clock;
    Gpu_SetFactory(&gpu);
    SharedRunnerBlock_Init();
    ApplicationSurface_Reset();
    ViewPort_ResetAll();
}

void DrawGameTest::TearDown() {
    GR_Surface_FreeAll();
    GR_Texture_FreeAll();
    GR_Shutdown();
    // The batch's memory is freed before the struct is overwritten, as the assignment drops the
    // pointer.
    MemoryManager::Free(g_VertexBatch.staging);
    g_VertexBatch = VertexBatch();
    g_DisplayDevice = DisplayDevice();
    g_StateCache = GR_StateCache();
    GR_RenderTarget_Reset();
    g_Viewport = ViewportRect();
    // Pops what a test that stopped half way left pushed.
    while (RenderStateManager::StackDepth() > 0)
        RenderStateManager::PopStates(false);
    ApplicationSurface_Reset();
    g_GuiSettings = GuiSettings{};
    // The factory and the clock point at members of this fixture, so both are unset before it
    // dies.
    Gpu_SetFactory(nullptr);
    Clock_Set(nullptr);
    g_RunnerSettings.headless = false;
    LayerGameTest::TearDown();
}

void DrawGameTest::Init(int32_t width, int32_t height, uint32_t flags) {
    SharedRunnerBlock& block = SharedRunnerBlock_Get();
    block.clientWidth = width;
    block.clientHeight = height;
    // A failed ASSERT leaves Init alone: the calling test goes on, without a begun frame.
    ASSERT_TRUE(GR_D3D_Init(nullptr, width, height, flags));
    GR_D3D_BeginFrame();
}
