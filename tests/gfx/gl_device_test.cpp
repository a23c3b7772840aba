// The runner's device on real OpenGL: a clear and a triangle list drawn through the batch into
// the ScreenTexture (the back buffer itself, or a multisampled texture blitted onto it) and
// presented; a textured quad read back texel by texel, its samplers made once.
#include "platform/gpu/gpu_testing.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/gfx/device/device_textures.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/images/texture_readback.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/gfx/state/state_cache.h"
#include "runner/gfx/textures/gpu_texture.h"
#include "runner/gfx/textures/texture_table.h"
#include "runner/gfx/window/window_resize.h"
#include "tests/gfx/gl_draw_helpers.h"
#include "tests/gfx/gl_fixture.h"

namespace {

constexpr uint32_t kClearColour = 0xFF402010; // r 0x10, g 0x20, b 0x40
const Pixel kCleared = {0x10, 0x20, 0x40, 0xFF};

// Without multisampling the frame is drawn straight into the back buffer, which the runner
// reads back in its own channel order; with it the ScreenTexture is its own texture, resolved
// (after the clear, which resolves it in the middle of the frame, too) and blitted. The window
// gets the same pixels.
TEST_F(GlDeviceTest, TheFrameClearsDrawsBlitsAndPresents) {
    for (const int32_t antialias : {0, 4}) {
        SCOPED_TRACE(antialias);
        GR_SetAntialiasLevel(antialias);
        ASSERT_EQ(g_DisplayDevice.antialiasLevel, antialias);
        GR_D3D_ResetDisplay();
        EXPECT_EQ(GR_ScreenTexture_IsBackBuffer(), antialias == 0);
        ASSERT_TRUE(GR_D3D_BeginFrame());
        GR_D3D_Clear(kClearColour, 1.0f, 0, 7);
        DrawRectangle<ColourVertex16>(VERTEX_FORMAT_COLOUR, nullptr, 16, 8, 48, 24,
                                      [](float x, float y, float, float) {
                                          return ColourVertex16{x, y, 0, 0xFF0000FF};
                                      });
        uint32_t format = 0;
        uint8_t* bytes = GR_ReadRenderTargetPixels(0, 0, kWidth, kHeight, &format);
        ASSERT_NE(bytes, nullptr);
        std::vector<Pixel> screen;
        for (int32_t i = 0; i < kWidth * kHeight; ++i)
            screen.push_back({bytes[i * 4], bytes[i * 4 + 1], bytes[i * 4 + 2], bytes[i * 4 + 3]});
        MemoryManager::Free(bytes);
        for (int32_t y = 0; y < kHeight; ++y) {
            for (int32_t x = 0; x < kWidth; ++x) {
                const bool inside = x >= 16 && x < 48 && y >= 8 && y < 24;
                const Pixel expected = inside ? Pixel{255, 0, 0, 255} : kCleared;
                ASSERT_EQ(screen[size_t(y * kWidth + x)], expected) << x << "," << y;
            }
        }

        GR_D3D_EndScene();
        GR_D3D_PresentBlit();
        EXPECT_EQ(Read(g_DisplayDevice.backBuffer), screen) << "the window has the frame";
        const uint32_t presents = g_DisplayDevice.presentCount;
        EXPECT_TRUE(GR_D3D_Present());
        EXPECT_EQ(g_DisplayDevice.presentCount, presents + 1);
    }
    EXPECT_EQ(console, "Resizing swap chain...\nResizing swap chain...\n") << "nothing failed";
}

// A second frame like the first makes no new samplers: the device hands out the ones it made.
TEST_F(GlDeviceTest, ATexturedQuadSamplesItsTexelsAndTheNextFrameMakesNoNewSampler) {
    const uint32_t texels[4] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFF00FFFF};
    const int32_t id =
        GR_Texture_CreateFromData(2, 2, texels, sizeof texels, SURFACE_FORMAT_RGBA8UNORM);
    ASSERT_GE(id, 0);
    GPUTexture* texture = GR_Texture_GetEntry(id)->gpu;
    GR_SetTextureInterpolation(false);
    const Pixel texelColours[4] = {
        {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
    CGpuSamplerState* firstSamplers[8] = {};
    for (int32_t frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        ASSERT_TRUE(GR_D3D_BeginFrame());
        GR_D3D_Clear(kClearColour, 1.0f, 0, 7);
        DrawRectangle<TexturedVertex24>(VERTEX_FORMAT_TEXTURED, texture, 0, 0, 32, 24,
                                        [](float x, float y, float u, float v) {
                                            return TexturedVertex24{u, v, 0xFFFFFFFF, x, y, 0};
                                        });
        const std::vector<Pixel> screen = ReadScreen();
        for (int32_t y = 0; y < kHeight; ++y) {
            for (int32_t x = 0; x < kWidth; ++x) {
                Pixel expected = kCleared;
                if (x < 32 && y < 24) expected = texelColours[(y / 12) * 2 + x / 16];
                ASSERT_EQ(screen[size_t(y * kWidth + x)], expected) << x << "," << y;
            }
        }
        GR_D3D_EndFrame(true);
        if (frame == 0) {
            ASSERT_NE(g_StateCache.samplers[0], nullptr);
            // Held, so that a new sampler can never take a freed one's address.
            for (int32_t stage = 0; stage < 8; ++stage)
                if ((firstSamplers[stage] = g_StateCache.samplers[stage]))
                    firstSamplers[stage]->AddRef();
        }
    }
    for (int32_t stage = 0; stage < 8; ++stage) {
        EXPECT_EQ(g_StateCache.samplers[stage], firstSamplers[stage]) << "stage " << stage;
        if (firstSamplers[stage]) firstSamplers[stage]->Release();
    }
    GR_Texture_Free(id);
    EXPECT_EQ(console, "");
}

TEST_F(GlDeviceTest, ALostDeviceIsRebuiltAndTheNextFrameDraws) {
    const uint32_t texels[4] = {0xFF00FF00, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00};
    const int32_t id =
        GR_Texture_CreateFromData(2, 2, texels, sizeof texels, SURFACE_FORMAT_RGBA8UNORM);
    GPUTexture* texture = GR_Texture_GetEntry(id)->gpu;
    const auto quad = [&] {
        DrawRectangle<TexturedVertex24>(VERTEX_FORMAT_TEXTURED, texture, 0, 0, 32, 24,
                                        [](float x, float y, float u, float v) {
                                            return TexturedVertex24{u, v, 0xFFFFFFFF, x, y, 0};
                                        });
    };
    GR_D3D_BeginFrame();
    GR_D3D_Clear(kClearColour, 1.0f, 0, 7);
    quad();
    CGpuDevice* lost = g_DisplayDevice.device;
    GpuTest_LoseDevice(lost, GPU_ERROR_DEVICE_RESET);
    GR_D3D_EndFrame(true);
    ASSERT_NE(g_DisplayDevice.device, nullptr);
    EXPECT_TRUE(g_DisplayDevice.deviceReady);
    EXPECT_FALSE(g_DisplayDevice.deviceLost);

    GR_D3D_BeginFrame();
    GR_D3D_Clear(kClearColour, 1.0f, 0, 7);
    quad();
    const std::vector<Pixel> screen = ReadScreen();
    EXPECT_EQ(screen[size_t(10 * kWidth + 10)], (Pixel{0, 255, 0, 255})) << console;
    EXPECT_EQ(screen[size_t(40 * kWidth + 50)], kCleared);
    GR_D3D_EndFrame(true);
    GR_Texture_Free(id);
}

} // namespace
