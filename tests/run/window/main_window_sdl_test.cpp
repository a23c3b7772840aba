// The game window on SDL's offscreen video driver: a real window made for OpenGL with the game's
// caption. The driver has no screen, so the window keeps the game's size, at the origin.
#include "platform/window/window.h"
#include "runner/code/settings/runner_settings.h"
#include "runner/core/system/console.h"
#include "runner/input/gamepad_slots.h"
#include "runner/lib/system/shared_runner_block.h"
#include "runner/run/window/main_window.h"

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
    }
    void TearDown() override {
        Window_Destroy();
        Gamepad_Shutdown(); // the window made the pads: no slot keeps pointing at them
        OsWindow_Shutdown();
        g_RunnerSettings = RunnerSettings();
    }
};

TEST_F(MainWindowSdl, GameWindowKeepsItsSizeWithoutAScreen) {
    WindowCreateArgs args;
    args.width = 3000;
    args.height = 2000;
    args.optionFlags = WINDOW_FLAG_KEEP_ASPECT | WINDOW_FLAG_SHOW_CURSOR;
    args.displayName = "Offscreen Game";
    CWindow* window = Window_Create(args);
    ASSERT_NE(window, nullptr) << OsWindow_LastError();

    auto* native = static_cast<SDL_Window*>(OsWindow_GetNativeHandle(window));
    ASSERT_NE(native, nullptr);
    int nativeWidth = 0, nativeHeight = 0;
    SDL_GetWindowSize(native, &nativeWidth, &nativeHeight);
    EXPECT_EQ(nativeWidth, 3000);
    EXPECT_EQ(nativeHeight, 2000);
    EXPECT_TRUE(SDL_GetWindowFlags(native) & SDL_WINDOW_OPENGL);
    EXPECT_STREQ(SDL_GetWindowTitle(native), "Offscreen Game");
    const OsRect outer = OsWindow_GetRect(window);
    EXPECT_EQ(outer.left, 0);
    EXPECT_EQ(outer.top, 0);
    EXPECT_EQ(SharedRunnerBlock_Get().clientWidth, 3000);

    Window_BringToFront();
    EXPECT_TRUE(OsWindow_IsVisible(window));
    EXPECT_TRUE(OsWindow_HasFocus(window));
}

} // namespace
