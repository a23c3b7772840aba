// The game window on SDL's offscreen video driver: a real window fitted to the display,
// centred, made for OpenGL, with the game's caption; the wallpaper covers the display.
#include "platform/window/window.h"
#include "runner/core/system/console.h"
#include "runner/input/gamepad_slots.h"
#include "runner/lib/system/shared_runner_block.h"
#include "runner/run/startup/runner_settings.h"
#include "runner/run/window/main_window.h"
#include "runner/run/window/window_fit.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

// The GL driver leaves allocations behind when it is unloaded.
extern "C" int __lsan_is_turned_off() {
    return 1;
}

namespace {

class MainWindowSdl : public testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ASSERT_TRUE(OsWindow_Startup()) << OsWindow_LastError();
        g_RunnerSettings = RunnerSettings();
        SharedRunnerBlock_Init();
        ASSERT_TRUE(OsDisplay_Get(0, m_display));
    }
    void TearDown() override {
        Window_Destroy();
        Gamepad_Shutdown(); // the window made the pads: no slot keeps pointing at them
        OsWindow_Shutdown();
        g_RunnerSettings = RunnerSettings();
    }
    int32_t ScreenWidth() const { return m_display.bounds.right - m_display.bounds.left; }
    int32_t ScreenHeight() const { return m_display.bounds.bottom - m_display.bounds.top; }

    OsDisplay m_display;
};

TEST_F(MainWindowSdl, GameWindowIsFittedAndCentred) {
    WindowCreateArgs args;
    args.width = ScreenWidth() + 600;
    args.height = ScreenHeight() + 300;
    args.optionFlags = WINDOW_FLAG_KEEP_ASPECT | WINDOW_FLAG_SHOW_CURSOR;
    args.displayName = "Offscreen Game";
    CWindow* window = Window_Create(args);
    ASSERT_NE(window, nullptr) << OsWindow_LastError();

    const OsFrameMetrics frame = OsWindow_GetFrameMetrics();
    int32_t width = args.width;
    int32_t height = args.height;
    Window_FitToScreen(width, height, ScreenWidth(), ScreenHeight(),
                       frame.captionHeight + 2 * frame.frameHeight, true);
    auto* native = static_cast<SDL_Window*>(OsWindow_GetNativeHandle(window));
    ASSERT_NE(native, nullptr);
    int nativeWidth = 0, nativeHeight = 0;
    SDL_GetWindowSize(native, &nativeWidth, &nativeHeight);
    EXPECT_EQ(nativeWidth, width);
    EXPECT_EQ(nativeHeight, height);
    EXPECT_LT(width, ScreenWidth() + 600);
    EXPECT_TRUE(SDL_GetWindowFlags(native) & SDL_WINDOW_OPENGL);
    EXPECT_STREQ(SDL_GetWindowTitle(native), "Offscreen Game");

    const OsRect outer = OsWindow_GetRect(window);
    EXPECT_LE(
        std::abs((outer.left + outer.right) - (m_display.bounds.left + m_display.bounds.right)), 1);
    EXPECT_LE(
        std::abs((outer.top + outer.bottom) - (m_display.bounds.top + m_display.bounds.bottom)), 1);
    EXPECT_EQ(SharedRunnerBlock_Get().clientWidth, width);

    Window_BringToFront();
    EXPECT_TRUE(OsWindow_IsVisible(window));
    EXPECT_TRUE(OsWindow_HasFocus(window));
}

TEST_F(MainWindowSdl, WallpaperCoversTheMonitor) {
    g_RunnerSettings.wallpaper = true;
    g_RunnerSettings.monitorMode = MONITOR_MODE_INDEX;
    g_RunnerSettings.monitorIndex = 5; // no such monitor: the primary one
    WindowCreateArgs args;
    CWindow* window = Window_Create(args);
    ASSERT_NE(window, nullptr) << OsWindow_LastError();
    EXPECT_EQ(args.width, ScreenWidth());
    EXPECT_EQ(args.height, ScreenHeight());
    const OsRect outer = OsWindow_GetRect(window);
    EXPECT_EQ(outer.left, m_display.bounds.left);
    EXPECT_EQ(outer.top, m_display.bounds.top);
    EXPECT_EQ(outer.right, m_display.bounds.right);
    EXPECT_EQ(outer.bottom, m_display.bounds.bottom);
    EXPECT_EQ(SharedRunnerBlock_Get().fullscreenWidth, ScreenWidth());
}

} // namespace
