// The display device: creation and its fallbacks, the failure report, the frame bracket on the
// ScreenTexture, the two kinds of clear, and the rebuild after a lost device.
#include "runner/gfx/device/device_textures.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/device/gpu_check.h"
#include "runner/gfx/device/render_target.h"
#include "runner/gfx/state/state_cache.h"
#include "runner/gfx/state/view_matrices.h"
#include "runner/gfx/state/viewport.h"
#include "runner/gfx/textures/gpu_texture.h"
#include "runner/gfx/textures/texture_table.h"
#include "runner/gfx/vertex/vertex_batch.h"
#include "runner/gfx/window/window_resize.h"
#include "runner/lib/system/shared_runner_block.h"
#include "tests/gfx/gfx_fixture.h"

#include <algorithm>
#include <cstring>

namespace {

using DisplayDeviceTest = GfxTest;

// Creation falls back in steps: hardware first, then warp, then warp again with 6 in place of 7,
// since the fake does not know level 11.1. The first attempt that works ends the search, and the
// level is then 11.0.
TEST_F(DisplayDeviceTest, ADeviceWithoutTheNewestLevelOrHardwareIsStillMade) {
    gpu.knowsLevel11_1 = false;
    gpu.driverWorks[GpuDriverType::Hardware] = false;
    Init();
    EXPECT_EQ(gpu.events[0], "CreateDevice hardware 7");
    EXPECT_EQ(gpu.events[1], "CreateDevice warp 7");
    EXPECT_EQ(gpu.events[2], "CreateDevice warp 6");
    EXPECT_EQ(g_DisplayDevice.featureLevel, GPU_FEATURE_LEVEL_11_0);
    EXPECT_EQ(g_TextureMaxSize, 16384);
    EXPECT_EQ(g_DisplayDevice.displayWidth, 1920);
    EXPECT_NE(g_ScreenTexture, nullptr);
    EXPECT_EQ(g_ScreenTexture->width, 640);
    EXPECT_NE(GR_Texture_GetEntry(g_DisplayDevice.whiteTexture), nullptr);
}

TEST_F(DisplayDeviceTest, NoDeviceAtAllFailsWithTheReport) {
    gpu.driverWorks[GpuDriverType::Hardware] = false;
    gpu.driverWorks[GpuDriverType::Warp] = false;
    // The block is filled by hand because the fixture's Init asserts that the device is made, and
    // here it must fail.
    SharedRunnerBlock_Get().clientWidth = 640;
    SharedRunnerBlock_Get().clientHeight = 480;
    EXPECT_FALSE(GR_D3D_Init(nullptr, 640, 480, 2));
    // The two spaces after "Call:" surround an empty call text; this failure is reported without
    // naming a call.
    EXPECT_NE(console.text.find("Win32 function failed: HRESULT: 0x80004005\n\nCall:  at line "),
              std::string::npos)
        << console.text;
    EXPECT_EQ(console.text.find("OpenGL: Using"), std::string::npos);
    EXPECT_EQ(g_DisplayDevice.device, nullptr);
    // With no device both ends of the frame bracket return false, so a caller can go on without
    // drawing.
    EXPECT_FALSE(GR_D3D_BeginFrame());
    EXPECT_FALSE(GR_D3D_EndFrame(true));
}

TEST_F(DisplayDeviceTest, TheDrawingSizeIsClampedToTheWindow) {
    SharedRunnerBlock_Get().clientWidth = 320;
    SharedRunnerBlock_Get().clientHeight = 200;
    // The asked 640 x 480 is larger than the client area in the block, so both sides come down to
    // 320 x 200, and the swap chain is made at that size.
    ASSERT_TRUE(GR_D3D_Init(nullptr, 640, 480, 2));
    int32_t width, height;
    GR_GetDisplaySize(width, height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 200);
    EXPECT_EQ(SharedRunnerBlock_Get().clientWidth, 320) << "the block is not changed";
    EXPECT_EQ(gpu.events[1], "CreateSwapChain 320x200");
}

// A level counts when the colour format and the depth format both offer it: {2, 4, 8} and {2, 4}
// share 2 and 4. The mask uses the level itself as its bit, so it is 6. Asking for 8 leaves the
// level at 0.
TEST_F(DisplayDeviceTest, AntialiasLevelsNeedBothFormats) {
    gpu.multisample[GPU_FORMAT_R8G8B8A8_UNORM] = {2, 4, 8};
    gpu.multisample[GPU_FORMAT_D24_UNORM_S8_UINT] = {2, 4};
    Init();
    EXPECT_EQ(g_DisplayDevice.multisampleMask, 2u | 4u);
    GR_SetAntialiasLevel(8);
    EXPECT_EQ(g_DisplayDevice.antialiasLevel, 0);
    GR_SetAntialiasLevel(4);
    EXPECT_EQ(g_DisplayDevice.antialiasLevel, 4);
}

TEST_F(DisplayDeviceTest, ALostDeviceIsReportedOnce) {
    Init();
    // The reason in the report is the one the device gives, hung, and not the removed code passed
    // to the check. The two differ here so that the text shows which was used.
    gpu.device->removedReason = GPU_ERROR_DEVICE_HUNG;
    GR_CHECK(GPU_ERROR_DEVICE_REMOVED, "GR_D3D_Device->CreateBuffer");
    EXPECT_TRUE(g_DisplayDevice.deviceLost);
    EXPECT_NE(console.text.find("Call: GR_D3D_Device->CreateBuffer at line "), std::string::npos);
    EXPECT_NE(console.text.find(" in file display_device_test.cpp\nDevice lost - reason: "
                                "0x887a0006\n"),
              std::string::npos)
        << console.text;
    console.text.clear();
    // Once the device is marked lost, later failures print nothing, even one of another kind such
    // as GPU_E_FAIL.
    GR_CHECK(GPU_ERROR_DEVICE_REMOVED, "again");
    GR_CHECK(GPU_E_FAIL, "and another");
    EXPECT_TRUE(console.text.empty());
}

// A window-sized back buffer is the ScreenTexture itself and presenting draws nothing; a
// multisampled ScreenTexture is its own texture, resolved and blitted onto the back buffer.
TEST_F(DisplayDeviceTest, TheFrameIsDrawnIntoTheScreenTextureAndBlittedWhenItIsNotTheBackBuffer) {
    // Each pass makes its own device and shuts it down at the end, so the second level starts from
    // nothing left by the first.
    for (const int32_t antialias : {0, 4}) {
        SCOPED_TRACE(antialias);
        gpu.multisample[GPU_FORMAT_R8G8B8A8_UNORM] = {4};
        gpu.multisample[GPU_FORMAT_D24_UNORM_S8_UINT] = {4};
        Init();
        GR_SetAntialiasLevel(antialias);
        // The level is set first and the display reset after it, so that the ScreenTexture is made
        // for the new level before the frame begins.
        GR_D3D_ResetDisplay();
        EXPECT_EQ(GR_ScreenTexture_IsBackBuffer(), antialias == 0);
        // The counts are taken after the reset and earlier draws are thrown away, so the checks
        // below see one frame alone.
        const uint64_t frame = g_VertexBatch.frame;
        const size_t presents = gpu.presents.size();
        TakeDraws();
        ASSERT_TRUE(GR_D3D_BeginFrame());
        EXPECT_EQ(GR_RenderTarget_Current().colour[0], g_ScreenTexture);
        auto* v = static_cast<float*>(
            VertexBuilder_Reserve(PRIMITIVE_TRIANGLELIST, nullptr, VERTEX_FORMAT_COLOUR, 3));
        // Three vertices of 16 bytes each are 48. Reserve hands out room in the batch, which must
        // be filled before EndFrame draws it.
        std::memset(v, 0, 48);
        ASSERT_TRUE(GR_D3D_EndFrame(true));
        const auto draws = TakeDraws();
        const D3DTextureResources* screen = g_ScreenTexture->resources;
        const RecTexture* backBuffer = gpu.swapChain->backBuffer;
        if (antialias == 0) {
            ASSERT_EQ(draws.size(), 1u);
            EXPECT_EQ(draws[0].target0, backBuffer);
        } else {
            ASSERT_EQ(draws.size(), 2u);
            EXPECT_EQ(draws[0].target0, screen->multisampled);
            EXPECT_EQ(draws[1].target0, backBuffer) << "the blit";
            EXPECT_EQ(draws[1].texture0, screen->texture);
            EXPECT_EQ(draws[1].topology, GPU_TOPOLOGY_TRIANGLESTRIP);
            // The blit replaces what the back buffer holds; with blending on, the alpha of the
            // ScreenTexture would mix the two.
            EXPECT_FALSE(draws[1].blend.renderTarget[0].blendEnable);
        }
        EXPECT_EQ(gpu.presents.size(), presents + 1);
        EXPECT_EQ(g_VertexBatch.frame, frame + 1);
        EXPECT_EQ(g_StateCache.values.blendEnable, 1) << "blending on again after the blit";
        EXPECT_EQ(g_Viewport.width, 640) << "the viewport of the window after the present";
        GR_Shutdown();
    }
}

TEST_F(DisplayDeviceTest, AClearIsDirectWhenTheViewportCoversTheTarget) {
    Init();
    GR_D3D_BeginFrame();
    GR_D3D_SetViewport(0, 0, 640, 480);
    // The viewport equals the 640 x 480 target, so the clear goes to the context and no geometry
    // is recorded.
    GR_D3D_Clear(0xFF0000FF, 1.0f, 0, 1);
    EXPECT_TRUE(TakeDraws().empty());
    ASSERT_EQ(Context().clears.size(), 1u);
    EXPECT_EQ(Context().clears[0].second, 0xFF0000FFu);

    // A smaller viewport: only its area, drawn.
    GR_D3D_SetViewport(10, 10, 100, 100);
    // A context clear would wipe the whole target, so this one is a quad drawn as a strip inside
    // the viewport. The count of context clears stays at 1.
    GR_D3D_Clear(0xFF0000FF, 0.5f, 0, 3);
    const auto draws = TakeDraws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(Context().clears.size(), 1u);
    EXPECT_EQ(draws[0].topology, GPU_TOPOLOGY_TRIANGLESTRIP);
    float z;
    uint32_t colour;
    // In a vertex of this format x and y take the first 8 bytes, z follows at 8 and the colour at
    // 12, so the clear's depth and colour travel in the vertices.
    std::memcpy(&z, draws[0].vertices.data() + 8, 4);
    std::memcpy(&colour, draws[0].vertices.data() + 12, 4);
    EXPECT_EQ(z, 0.5f);
    EXPECT_EQ(colour, 0xFF0000FFu);
    EXPECT_EQ(g_StateCache.values.depthFunc, 4u) << "the cache is restored";
    GR_D3D_EndFrame(false);
}

TEST_F(DisplayDeviceTest, ALostDeviceIsRebuiltInOrderAndDrawsOn) {
    Init();
    const int32_t texture = GR_Texture_CreateEmpty(8, 8, false, SURFACE_FORMAT_RGBA8UNORM);
    // This pointer is used again after the rebuild: the GPUTexture outlives the device, and just
    // its resources are dropped.
    GPUTexture* gpuTexture = GR_Texture_GetEntry(texture)->gpu;
    GR_D3D_BeginFrame();
    // A textured triangle, three vertices of 24 bytes, is waiting in the batch when the device is
    // lost.
    std::memset(
        VertexBuilder_Reserve(PRIMITIVE_TRIANGLELIST, gpuTexture, VERTEX_FORMAT_TEXTURED, 3), 0,
        72);
    // One failing result is queued, so the present inside EndFrame reports the loss and the
    // rebuild happens within that same call.
    gpu.presentResults.push_back(GPU_ERROR_DEVICE_REMOVED);
    const int32_t live = g_RecordedLiveObjects;
    // Cleared so that the search below finds the creation made by the rebuild and not the one from
    // Init.
    gpu.events.clear();
    GR_D3D_EndFrame(true);
    const auto created = std::find(gpu.events.begin(), gpu.events.end(), "CreateDevice hardware 7");
    ASSERT_NE(created, gpu.events.end());
    ASSERT_NE(created + 1, gpu.events.end());
    EXPECT_EQ(created[1], "CreateSwapChain 640x480");
    EXPECT_TRUE(g_DisplayDevice.deviceReady);
    EXPECT_EQ(gpuTexture->resources, nullptr) << "made again on next use";
    // The count may be lower than before, because the texture's resources are not made again until
    // it is drawn.
    EXPECT_LE(g_RecordedLiveObjects, live) << "nothing of the old device is kept";

    // The next frame draws with the new device's objects only.
    GR_D3D_BeginFrame();
    std::memset(
        VertexBuilder_Reserve(PRIMITIVE_TRIANGLELIST, gpuTexture, VERTEX_FORMAT_TEXTURED, 3), 0,
        72);
    GR_D3D_EndFrame(true);
    const auto draws = TakeDraws();
    ASSERT_EQ(draws.size(), 1u) << "drawn straight into the new back buffer";
    EXPECT_EQ(draws[0].target0, gpu.swapChain->backBuffer);
    ASSERT_NE(gpuTexture->resources, nullptr);
    EXPECT_EQ(draws[0].texture0, gpuTexture->resources->texture);
    // The texture carries the generation of the device it was made on; a match shows that its
    // resources belong to the new one.
    EXPECT_EQ(gpuTexture->resources->generation, g_DisplayDevice.generation);
    GR_Texture_Free(texture);
}

} // namespace
