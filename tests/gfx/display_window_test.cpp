// The display device on a window of the window layer's fake backend with one 1366 x 768 display:
// asked sizes the monitor cannot hold are fitted to it, and full screen gives the swap chain the
// monitor's own size until the window is windowed again; without a display full screen keeps the
// window's size; a window off every display moves onto the nearest one.
#include "platform/window/window.h"
#include "platform/window/window_codes.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/window/window_display.h"
#include "runner/gfx/window/window_resize.h"
#include "runner/input/gamepad_slots.h"
#include "runner/layer/cameras/view_ports.h"
#include "runner/lib/system/shared_runner_block.h"
#include "runner/run/window/main_window.h"
#include "runner/run/window/window_proc.h"
#include "tests/gfx/gfx_fixture.h"
#include "tests/platform/window_fake_backend.h"

#include <string>

namespace {

constexpr int32_t kScreenWidth = 1366;
constexpr int32_t kScreenHeight = 768;

class DisplayWindow : public GfxTest {
  protected:
    void SetUp() override {
        GfxTest::SetUp();
        OsWindow_SetBackend(&backend);
        OsDisplay display;
        display.bounds = display.workArea = {0, 0, kScreenWidth, kScreenHeight};
        display.primary = true;
        backend.displays = {display};
    }
    void TearDown() override {
        Window_Destroy();
        Gamepad_Shutdown();
        OsWindow_SetBackend(nullptr);
        GfxTest::TearDown();
    }
    // The game's window and the device on it, as start-up makes them.
    void Open(uint32_t flags) {
        WindowCreateArgs args;
        args.width = 1920;
        args.height = 1080;
        args.optionFlags = flags | WINDOW_FLAG_RESIZABLE;
        CWindow* window = Window_Create(args);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(GR_D3D_Init(window, args.width, args.height, flags | DISPLAY_FLAG_VSYNC));
    }
    void RunCountdown() {
        for (int32_t i = 0; i < DISPLAY_CHANGE_FRAMES && g_DisplayChange.countdown > 0; ++i)
            GR_D3D_StepResizeCountdown();
        ASSERT_EQ(g_DisplayChange.countdown, 0);
    }
    std::string Client() const {
        int32_t width = 0, height = 0;
        OsWindow_GetClientSize(g_MainWindow, width, height);
        return std::to_string(width) + "x" + std::to_string(height);
    }
    std::string BackBuffer() const {
        return std::to_string(g_DisplayDevice.backBufferWidth) + "x" +
               std::to_string(g_DisplayDevice.backBufferHeight);
    }

    FakeWindowBackend backend;
};

TEST_F(DisplayWindow, ASizeTheMonitorCannotHoldIsMadeSmaller) {
    const OsFrameMetrics frame = OsWindow_GetFrameMetrics();
    const int32_t roomHeight = kScreenHeight - frame.captionHeight - 2 * frame.frameHeight;
    const struct {
        bool keepAspect;
        int32_t width, height;
        std::string fitted;
    } cases[] = {
        {true, 800, 450, "800x450"},
        // 1366 wide first, then the height the caption leaves, the width scaled with it.
        {true, 1920, 1080,
         std::to_string(kScreenWidth * roomHeight / kScreenHeight) + "x" +
             std::to_string(roomHeight)},
        {true, 4000, 1000, "1366x341"},
        {false, 1920, 1080, "1366x" + std::to_string(roomHeight)},
    };
    Open(DISPLAY_FLAG_KEEP_ASPECT);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        g_DisplayDevice.keepAspect = c.keepAspect;
        Window_SetSize(640, 360);
        RunCountdown();
        gpu.events.clear();
        Window_SetSize(c.width, c.height);
        RunCountdown();
        EXPECT_EQ(Client(), c.fitted);
        EXPECT_EQ(BackBuffer(), c.fitted);
        ASSERT_FALSE(gpu.events.empty());
        EXPECT_EQ(gpu.events.front(), "ResizeBuffers " + c.fitted);
    }
}

TEST_F(DisplayWindow, FullScreenTakesTheMonitorsSizeAndWindowedTheSizeBefore) {
    Open(DISPLAY_FLAG_KEEP_ASPECT);
    Window_SetSize(1280, 720);
    RunCountdown();
    ASSERT_EQ(Client(), "1280x720");

    Window_SetFullscreen(true);
    EXPECT_TRUE(Window_GetFullscreen());
    EXPECT_EQ(BackBuffer(), "1280x720") << "applied at the end of the countdown";
    RunCountdown();
    EXPECT_EQ(BackBuffer(), "1366x768");
    EXPECT_EQ(GR_GetWindowWidth(), kScreenWidth);
    EXPECT_EQ(GR_GetWindowHeight(), kScreenHeight);
    ASSERT_FALSE(gpu.fullscreenStates.empty());
    EXPECT_TRUE(gpu.fullscreenStates.back());
    EXPECT_EQ(OsWindow_GetStyle(g_MainWindow) & WS_CAPTION, 0u);

    Window_SetFullscreen(false);
    RunCountdown();
    EXPECT_FALSE(Window_GetFullscreen());
    EXPECT_FALSE(gpu.fullscreenStates.back());
    EXPECT_EQ(Client(), "1280x720");
    EXPECT_EQ(BackBuffer(), "1280x720");
    EXPECT_EQ(OsWindow_GetStyle(g_MainWindow) & WS_CAPTION, uint32_t(WS_CAPTION));
}

// Without a display the window is its own screen: full screen leaves its client area as it was,
// though the caption and frame go.
TEST_F(DisplayWindow, WithoutADisplayFullScreenKeepsTheWindowsClientArea) {
    backend.displays.clear();
    Open(DISPLAY_FLAG_KEEP_ASPECT);
    Window_SetSize(1280, 720);
    RunCountdown();
    ASSERT_EQ(Client(), "1280x720");

    Window_SetFullscreen(true);
    RunCountdown();
    EXPECT_EQ(OsWindow_GetStyle(g_MainWindow) & WS_CAPTION, 0u);
    EXPECT_EQ(Client(), "1280x720");
    EXPECT_EQ(BackBuffer(), "1280x720");
    EXPECT_EQ(GR_GetWindowWidth(), 1280);
    EXPECT_EQ(GR_GetWindowHeight(), 720);
}

TEST(DisplayMonitors, TheMonitorOfARectangleIsTheLargestOverlapElseTheNearest) {
    // Two 100 x 100 displays side by side and one below the first.
    const double monitors[][4] = {{0, 0, 100, 100}, {100, 0, 200, 100}, {0, 100, 100, 200}};
    const struct {
        double x, y, w, h;
        bool nearest;
        int32_t count, expected;
    } cases[] = {
        {10, 10, 20, 20, false, 3, 0},
        {90, 10, 30, 20, false, 3, 1},   // 10 x 20 on the first, 20 x 20 on the second
        {85, 10, 30, 20, false, 3, 0},   // 15 against 15: the first
        {50, 95, 10, 10, false, 3, 0},   // half on the first, half on the third
        {300, 40, 10, 10, false, 3, -1}, // on none
        {300, 40, 10, 10, true, 3, 1},
        {-50, 150, 10, 10, true, 3, 2},
        {100, 0, 0, 0, true, 3, 0}, // an empty rectangle overlaps nothing; first of the nearest
        {10, 10, 20, 20, true, 0, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Display_FindMonitorForRect(c.x, c.y, c.w, c.h, c.count, monitors, c.nearest),
                  c.expected)
            << c.x << "," << c.y << " " << c.w << "x" << c.h << (c.nearest ? " nearest" : "");
}

// A window that no display shows is moved onto the nearest display, just inside its edge; one
// that a display shows stays where it is.
TEST_F(DisplayWindow, AWindowOffEveryDisplayMovesOntoTheNearest) {
    OsDisplay second = backend.displays[0];
    second.bounds = second.workArea = {kScreenWidth, 0, 2 * kScreenWidth, kScreenHeight};
    second.primary = false;
    backend.displays.push_back(second);
    Open(0);
    Window_SetSize(800, 450);
    RunCountdown();
    auto placeAt = [&](int32_t x, int32_t y) {
        OsRect outer = {x, y, x + 800, y + 450};
        OsWindow_AdjustRect(outer, SharedRunnerBlock_Get().windowedStyle);
        OsWindow_SetRect(g_MainWindow, outer);
        Window_FitToMonitor();
        int32_t left = 0, top = 0;
        OsWindow_ClientToScreen(g_MainWindow, left, top);
        return std::to_string(left) + "," + std::to_string(top);
    };
    EXPECT_EQ(placeAt(3000, 100), std::to_string(2 * kScreenWidth - 800) + ",100");
    EXPECT_EQ(placeAt(-900, -500), "0,0");
    EXPECT_EQ(placeAt(1000, 900), "1000," + std::to_string(kScreenHeight - 450));
    EXPECT_EQ(placeAt(1300, 300), "1300,300");
}

} // namespace
