// Swap chains on real windows of the window layer: the back buffer reads back with its top
// row first, resizes wait for its references to go, presents report a lost device, and the
// output waits for whole display periods of the layer's clock.
#include "gpu_test_support.h"

#include "platform/gpu/gpu_testing.h"
#include "platform/window/window.h"
#include "platform/window/window_codes.h"

#include <SDL.h>

#include <cmath>

namespace {

// Opens a window, puts a 40 by 30 swap chain on it and checks what its back buffer, resizes,
// presents and output do. Drawing tests go from GetBuffer to a render target view, clear and draw
// through the base fixture, read the buffer back and then present. References to the back buffer
// have to be gone before ResizeBuffers, so holders are reset or leave their scope first. The
// vertical blank test swaps the clock for functions that use g_now and g_sleeps and takes them out
// again at its end.
class GpuSwapChain : public GpuTest {
  protected:
    void SetUp() override {
        GpuTest::SetUp();
        if (HasFatalFailure()) return;
        // The rectangle starts as the wanted client area and is then grown by the window frame, so
        // the client size comes out as 40 by 30.
        OsRect outer{50, 40, 50 + kWidth, 40 + kHeight};
        OsWindow_AdjustRect(outer, WS_OVERLAPPEDWINDOW);
        OsWindowDesc desc;
        desc.caption = "gpu test";
        desc.style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
        desc.rect = outer;
        desc.proc = &OsWindow_DefProc;
        window = OsWindow_Create(desc);
        ASSERT_NE(window, nullptr) << OsWindow_LastError();
        GpuSwapChainDesc chainDesc;
        chainDesc.width = kWidth;
        chainDesc.height = kHeight;
        chainDesc.window = window;
        ASSERT_EQ(Gpu_GetFactory()->CreateSwapChain(device, chainDesc, &chain), GPU_OK);
    }
    void TearDown() override {
        // The chain was created from the device, so it is released before the base fixture takes
        // its own objects down. As a member it would otherwise last until after TearDown.
        chain.reset();
        GpuTest::TearDown();
    }

    static constexpr uint32_t kWidth = 40;
    static constexpr uint32_t kHeight = 30;
    CWindow* window = nullptr;
    GpuHeld<CGpuSwapChain> chain;
};

TEST_F(GpuSwapChain, BackBufferReadsBackTopRowFirstInBgraOrder) {
    GpuHeld<CGpuTexture2D> buffer;
    ASSERT_EQ(chain->GetBuffer(0, &buffer), GPU_OK);
    EXPECT_EQ(buffer->GetDesc().width, kWidth);
    EXPECT_EQ(buffer->GetDesc().format, GPU_FORMAT_B8G8R8A8_UNORM);
    GpuHeld<CGpuRenderTargetView> view;
    ASSERT_EQ(device->CreateRenderTargetView(buffer.get(), nullptr, &view), GPU_OK);
    const float black[4] = {0, 0, 0, 1};
    context->ClearRenderTargetView(view.get(), black);
    UseColourPipeline();
    BindTarget(view.get(), kWidth, kHeight);
    // Covers the upper half of clip space, which is rows 0 to 14 of 30.
    DrawColour(Quad(-1, 1, 1, 0, {250, 100, 20, 255}));

    const std::vector<uint8_t> bytes = ReadBytes(buffer.get());
    ASSERT_EQ(bytes.size(), size_t{kWidth} * kHeight * 4);
    for (uint32_t y = 0; y < kHeight; ++y) {
        // Samples column 7 of each row; the rows are tightly packed, 4 bytes a pixel.
        const uint8_t* pixel = &bytes[(size_t{y} * kWidth + 7) * 4];
        // The ink 250, 100, 20 is stored blue first, as 20, 100, 250. Bottom-up rows would swap
        // the two halves.
        const std::vector<uint8_t> want = y < kHeight / 2 ? std::vector<uint8_t>{20, 100, 250, 255}
                                                          : std::vector<uint8_t>{0, 0, 0, 255};
        EXPECT_EQ(std::vector<uint8_t>(pixel, pixel + 4), want) << "row " << y;
    }
    // Presenting works while the test still holds the buffer and its view, unlike a resize.
    EXPECT_EQ(chain->Present(1, 0), GPU_OK);
    EXPECT_EQ(chain->Present(0, 0), GPU_OK);
}

// A back buffer of the size of the window's GL surface is the window's own framebuffer, which
// GL keeps bottom row first; another size is a texture. Both keep the top-left conventions for
// viewports, scissors, winding, read-backs and copies of a box. A resized window whose surface
// keeps its first size (an EGL pbuffer) gets the texture.
TEST_F(GpuSwapChain, BackBufferOfAnySizeKeepsTheTopLeftConventions) {
    constexpr Rgba kClear{30, 30, 30, 255};
    constexpr Rgba kInk{90, 200, 90, 255};
    constexpr Rgba kCulled{250, 0, 250, 255};
    struct Case {
        uint32_t width, height;             // of the back buffer
        uint32_t windowWidth, windowHeight; // of the window's client area
    };
    // The first case matches the window, the second is larger than the window, and the third
    // resizes window and back buffer together.
    const Case cases[] = {
        {kWidth, kHeight, kWidth, kHeight}, {64, 48, kWidth, kHeight}, {56, 36, 56, 36}};
    for (const auto& [width, height, windowWidth, windowHeight] : cases) {
        OsRect outer{50, 40, 50 + int32_t(windowWidth), 40 + int32_t(windowHeight)};
        OsWindow_AdjustRect(outer, WS_OVERLAPPEDWINDOW);
        OsWindow_SetRect(window, outer);
        ASSERT_EQ(chain->ResizeBuffers(2, width, height, GPU_FORMAT_UNKNOWN, 0), GPU_OK);
        GpuHeld<CGpuTexture2D> buffer;
        ASSERT_EQ(chain->GetBuffer(0, &buffer), GPU_OK);
        GpuHeld<CGpuShaderResourceView> sampled;
        // Refused for each size, so callers see no difference between the window's framebuffer,
        // which GL cannot sample, and a texture.
        EXPECT_EQ(device->CreateShaderResourceView(buffer.get(), nullptr, &sampled),
                  GPU_E_INVALIDARG);
        GpuHeld<CGpuRenderTargetView> view;
        ASSERT_EQ(device->CreateRenderTargetView(buffer.get(), nullptr, &view), GPU_OK);
        const float clear[4] = {30 / 255.f, 30 / 255.f, 30 / 255.f, 1};
        context->ClearRenderTargetView(view.get(), clear);
        UseColourPipeline();
        BindTarget(view.get(), width, height);
        // Covers columns 8 to 23 and rows 4 to 15. The quad fills its upper half, rows 4 to 9, and
        // the scissor cuts that to columns 10 to 23 and rows 6 to 9.
        const GpuViewport viewport{8, 4, 16, 12, 0, 1};
        context->RSSetViewports(1, &viewport);
        const GpuRect scissor{10, 6, 40, 30};
        context->RSSetScissorRects(1, &scissor);
        GpuRasterizerDesc desc;
        desc.cullMode = GPU_CULL_BACK;
        desc.scissor = true;
        GpuHeld<CGpuRasterizerState> state;
        ASSERT_EQ(device->CreateRasterizerState(desc, &state), GPU_OK);
        context->RSSetState(state.get());
        DrawColour(Quad(-1, 1, 1, 0, kInk));
        // Counter-clockwise and drawn last, so its colour would cover the ink if a flipped image
        // also flipped the winding.
        DrawColour({{-1, 1, 0, kCulled}, {-1, -1, 0, kCulled}, {1, 1, 0, kCulled}});

        const std::vector<Rgba> pixels = ReadRgba(buffer.get());
        ASSERT_EQ(pixels.size(), size_t{width} * height);
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x) {
                const bool inside = x >= 10 && x < 24 && y >= 6 && y < 10;
                ASSERT_EQ(pixels[y * width + x], inside ? kInk : kClear)
                    << "at " << x << ", " << y << " of " << width << " x " << height;
            }

        // A box from (9, 5) to (13, 8) copied to (1, 2) of a texture, on the GPU and into
        // CPU memory.
        const GpuBox box{9, 5, 0, 13, 8, 1};
        Target copy = MakeTarget(8, 8, GPU_FORMAT_B8G8R8A8_UNORM);
        const float black[4] = {0, 0, 0, 0};
        context->ClearRenderTargetView(copy.view.get(), black);
        context->CopySubresourceRegion(copy.texture.get(), 0, 1, 2, 0, buffer.get(), 0, &box);
        GpuTexture2DDesc stagingDesc = copy.texture->GetDesc();
        stagingDesc.usage = GPU_USAGE_STAGING;
        // Staging textures may not bind to the pipeline, so the flags copied from the render
        // target have to go.
        stagingDesc.bindFlags = 0;
        stagingDesc.cpuAccessFlags = GPU_CPU_ACCESS_READ;
        GpuHeld<CGpuTexture2D> staging;
        ASSERT_EQ(device->CreateTexture2D(stagingDesc, nullptr, &staging), GPU_OK);
        context->CopySubresourceRegion(staging.get(), 0, 1, 2, 0, buffer.get(), 0, &box);
        for (CGpuTexture2D* texture : {copy.texture.get(), staging.get()}) {
            const std::vector<Rgba> copied = ReadRgba(texture);
            for (uint32_t y = 0; y < 8; ++y)
                for (uint32_t x = 0; x < 8; ++x) {
                    const bool inBox = x >= 1 && x < 5 && y >= 2 && y < 5;
                    Rgba want{};
                    // Source pixel (10, 6), the first with ink, lands at (10 - 9 + 1, 6 - 5 + 2) =
                    // (2, 3). The box therefore brings along one column and one row of the clear
                    // colour.
                    if (inBox) want = x >= 2 && y >= 3 ? kInk : kClear;
                    ASSERT_EQ(copied[y * 8 + x], want)
                        << "copy at " << x << ", " << y << " of " << width << " x " << height;
                }
        }
        // Takes the view off the context, so that no binding refers to the back buffer when the
        // next round resizes it.
        context->OMSetRenderTargets(0, nullptr, nullptr);
        EXPECT_EQ(chain->Present(0, 0), GPU_OK);
    }
}

TEST_F(GpuSwapChain, ResizeWaitsForTheBackBufferToBeReleased) {
    GpuHeld<CGpuTexture2D> buffer;
    ASSERT_EQ(chain->GetBuffer(0, &buffer), GPU_OK);
    // The same call succeeds once the holder is reset, so the reference alone stands in the way.
    EXPECT_EQ(chain->ResizeBuffers(2, 64, 48, GPU_FORMAT_B8G8R8A8_UNORM, 0),
              GPU_ERROR_INVALID_CALL);
    buffer.reset();
    ASSERT_EQ(chain->ResizeBuffers(2, 64, 48, GPU_FORMAT_B8G8R8A8_UNORM, 0), GPU_OK);
    ASSERT_EQ(chain->GetBuffer(0, &buffer), GPU_OK);
    EXPECT_EQ(buffer->GetDesc().width, 64u);
    EXPECT_EQ(buffer->GetDesc().height, 48u);
    buffer.reset();

    // A size of 0 takes the window's client size.
    ASSERT_EQ(chain->ResizeBuffers(2, 0, 0, GPU_FORMAT_UNKNOWN, 0), GPU_OK);
    ASSERT_EQ(chain->GetBuffer(0, &buffer), GPU_OK);
    // The window was never resized, so the size returns from 64 by 48 to that of the client area.
    EXPECT_EQ(buffer->GetDesc().width, kWidth);
    EXPECT_EQ(buffer->GetDesc().height, kHeight);
    EXPECT_EQ(chain->Present(0, 0), GPU_OK);
}

TEST_F(GpuSwapChain, LostDeviceIsReportedByPresentAndCreations) {
    struct Case {
        GpuResult reason;
        GpuResult present;
    };
    // Present reports a hung device as removed and passes a reset through, while
    // GetDeviceRemovedReason keeps the exact reason in each case.
    const Case cases[] = {{GPU_ERROR_DEVICE_REMOVED, GPU_ERROR_DEVICE_REMOVED},
                          {GPU_ERROR_DEVICE_HUNG, GPU_ERROR_DEVICE_REMOVED},
                          {GPU_ERROR_DEVICE_RESET, GPU_ERROR_DEVICE_RESET}};
    EXPECT_EQ(device->GetDeviceRemovedReason(), GPU_OK);
    for (const Case& test : cases) {
        GpuTest_LoseDevice(device, test.reason);
        EXPECT_EQ(chain->Present(1, 0), test.present);
        EXPECT_EQ(device->GetDeviceRemovedReason(), test.reason);
        GpuHeld<CGpuBuffer> buffer;
        // The description is a plain dynamic vertex buffer, so the lost device is what makes it
        // fail, with the same code for all three reasons.
        EXPECT_EQ(device->CreateBuffer(
                      {64, GPU_USAGE_DYNAMIC, GPU_BIND_VERTEX_BUFFER, GPU_CPU_ACCESS_WRITE},
                      nullptr, &buffer),
                  GPU_ERROR_DEVICE_REMOVED);
        EXPECT_EQ(buffer.get(), nullptr);
    }
}

// Globals, because the clock functions set below are lambdas without captures and can reach
// nothing local to the test.
int64_t g_now = 0;
std::vector<int64_t> g_sleeps;

TEST_F(GpuSwapChain, VerticalBlankWaitSleepsToTheNextWholePeriod) {
    GpuHeld<CGpuOutput> output;
    ASSERT_EQ(chain->GetContainingOutput(&output), GPU_OK);
    SDL_DisplayMode mode;
    ASSERT_EQ(SDL_GetCurrentDisplayMode(OsWindow_GetDisplayIndex(window), &mode), 0);
    // In microseconds; a display that reports no rate counts as 60 Hz, about 16666.67.
    const double period = 1e6 / (mode.refresh_rate > 0 ? mode.refresh_rate : 60);
    GpuTest_SetClock([] { return g_now; }, [](int64_t micros) { g_sleeps.push_back(micros); });
    for (const int64_t now : {int64_t{1000}, int64_t{123456789}, int64_t{50000}}) {
        g_now = now;
        g_sleeps.clear();
        EXPECT_EQ(output->WaitForVBlank(), GPU_OK);
        // Periods are counted from clock zero. At 60 Hz and a time of 123456789, 7407 periods have
        // passed, the next ends at about 123466666.67, and the sleep is about 9878.
        const double next = (std::floor(now / period) + 1) * period;
        // One sleep is expected for each wait, and the check has to end the test before the first
        // entry is read from an empty list.
        ASSERT_EQ(g_sleeps.size(), 1u);
        // Sleeps are whole microseconds while the period is a fraction, hence the tolerance of 1.
        EXPECT_NEAR(double(g_sleeps[0]), next - now, 1.0) << "at " << now;
    }
    // Without this, later tests in the process would run on the frozen g_now.
    GpuTest_SetClock(nullptr, nullptr);
}

TEST_F(GpuSwapChain, FullscreenStateGoesThroughTheWindowLayer) {
    // Desktop full screen, no change of display mode; the offscreen driver has no display to
    // fill, so the window keeps its size.
    int32_t width = 0, height = 0;
    OsWindow_GetClientSize(window, width, height);
    EXPECT_EQ(chain->SetFullscreenState(true), GPU_OK);
    EXPECT_EQ(OsWindow_GetFullscreen(window), OsFullscreen::Desktop);
    int32_t fullWidth = 0, fullHeight = 0;
    OsWindow_GetClientSize(window, fullWidth, fullHeight);
    EXPECT_EQ(fullWidth, width);
    EXPECT_EQ(fullHeight, height);
    EXPECT_EQ(chain->SetFullscreenState(false), GPU_OK);
    EXPECT_EQ(OsWindow_GetFullscreen(window), OsFullscreen::Off);
    // Leaving fullscreen keeps a borderless desktop window as the window layer made it.
    OsWindow_SetFullscreen(window, OsFullscreen::Desktop);
    // The chain already left its own full screen above, so this call has nothing of its own to
    // undo and must not touch the mode set directly on the window.
    EXPECT_EQ(chain->SetFullscreenState(false), GPU_OK);
    EXPECT_EQ(OsWindow_GetFullscreen(window), OsFullscreen::Desktop);
}

} // namespace
