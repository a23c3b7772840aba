// The window and display built-ins on the window layer's fake backend.
#include "tests/input/input_fixture.h"

#include "runner/draw/window/window_functions.h"
#include "runner/gfx/window/window_placement.h"
#include "runner/run/frame/frame_tick.h"
#include "runner/run/window/window_proc.h"

namespace {

// The tests call a window or display setter and read the value back through its getter, looking at
// the fake backend's window record or at g_DisplayChange where the effect lies outside the getter.
// The built-ins are registered after the base fixture has been set up. A countdown in
// g_DisplayChange that stays 0 shows that a call asked for no change, so tests clear it before the
// call they check.
class WindowBuiltins : public InputTest {
  protected:
    void SetUp() override {
        InputTest::SetUp();
        InitWindowFunctions();
    }
};

TEST_F(WindowBuiltins, SettingsCursorAndStubs) {
    // Starts from a known method, so the refused 3 shows as an unchanged 1.
    g_TimingMethod = 1;
    Call("display_set_timing_method", {3});
    EXPECT_EQ(Number("display_get_timing_method"), 1) << "3 is not a method";
    Call("display_set_timing_method", {0});
    EXPECT_EQ(Number("display_get_timing_method"), 0);
    Call("display_set_sleep_margin", {-4});
    EXPECT_EQ(Number("display_get_sleep_margin"), -4) << "stored unchecked";
    Call("display_set_sleep_margin", {10});

    Call("window_set_cursor", {-1});
    EXPECT_EQ(Number("window_get_cursor"), -1);
    Call("window_set_cursor", {-20});
    EXPECT_EQ(Number("window_get_cursor"), -20);
    Call("window_set_cursor", {0});
    EXPECT_EQ(Number("window_get_visible"), 1);
    // The call is accepted without effect: the window still reads as visible.
    Call("window_set_visible", {0});
    EXPECT_EQ(Number("window_get_visible"), 1);
    EXPECT_EQ(Number("display_get_orientation"), 0);

    Call("window_set_colour", {0x123456});
    EXPECT_EQ(Number("window_get_colour"), 0x123456);
    // The two escaped bytes are one UTF-8 character. They must reach both the getter and the
    // backend unchanged.
    CallText("window_set_caption", "Caption \xC3\xA9");
    EXPECT_EQ(Text(Call("window_get_caption")), "Caption \xC3\xA9");
    EXPECT_EQ(backend.windows[id].caption, "Caption \xC3\xA9");
}

TEST_F(WindowBuiltins, SizeBorderAndPosition) {
    g_DisplayChange = DisplayChange();
    Call("window_set_size", {0, 300});
    EXPECT_EQ(g_DisplayChange.countdown, 0) << "a size of 0 does nothing";
    Call("window_set_size", {640, 480});
    EXPECT_EQ(g_DisplayChange.countdown, 0) << "the client size already";

    EXPECT_EQ(Number("window_get_showborder"), 1);
    Call("window_set_showborder", {0});
    EXPECT_EQ(Number("window_get_showborder"), 0);
    EXPECT_FALSE(backend.windows[id].bordered);
    // Clears what the first border call may have started, so that a countdown started by the
    // repeated call would show.
    g_DisplayChange.countdown = 0;
    Call("window_set_showborder", {0});
    EXPECT_EQ(g_DisplayChange.countdown, 0) << "the same value changes nothing";

    Call("window_set_position", {200, 150});
    EXPECT_EQ(Number("window_get_x"), 200);
    EXPECT_EQ(Number("window_get_y"), 150);
}

TEST_F(WindowBuiltins, TheWindowMouseAndItsLock) {
    Move(33, 44);
    Frame();
    EXPECT_EQ(Number("window_mouse_get_x"), 33);
    EXPECT_EQ(Number("window_mouse_get_y"), 44);
    EXPECT_EQ(Number("window_views_mouse_get_x"), 33);
    Move(40, 40);
    Frame();
    // The step between the two frames: 40 - 33 = 7.
    EXPECT_EQ(Number("window_mouse_get_delta_x"), 7);
    Call("window_mouse_set_locked", {1});
    EXPECT_EQ(Call("window_mouse_get_locked")->val, 1);
    // No movement was injected since the last frame, so the delta falls back to 0 instead of
    // keeping the 7.
    Frame();
    EXPECT_EQ(Number("window_mouse_get_delta_x"), 0);
}

} // namespace
