// The application-surface switches and the GUI-size built-ins through the built-in registry.
#include "runner/layer/pass/application_surface.h"
#include "runner/layer/pass/draw_gui.h"
#include "tests/layer/layer_fixture.h"

namespace {

// Checks the built-ins that switch the application surface and size the GUI, by calling them by
// name and reading either their results or the two settings structs behind them. Those structs are
// global, so they are reset both before and after each test. No display device is made here: the
// tests stop at the stored settings and draw nothing.
class DrawPassBuiltinsTest : public LayerGameTest {
  protected:
    void SetUp() override {
        LayerGameTest::SetUp();
        ApplicationSurface_Reset();
        g_GuiSettings = GuiSettings{};
    }
    void TearDown() override {
        ApplicationSurface_Reset();
        g_GuiSettings = GuiSettings{};
        LayerGameTest::TearDown();
    }
};

TEST_F(DrawPassBuiltinsTest, TheApplicationSurfaceIsSwitchedOnlyAboveOneHalf) {
    Enter(0);
    ASSERT_EQ(Call("application_surface_is_enabled", {}), "");
    EXPECT_EQ(Number(), 1);
    // The flag is compared with one half and not with zero: 0.5 leaves the surface off, 0.51 turns
    // it on.
    const struct {
        double flag;
        double enabled;
    } rows[] = {{0.5, 0}, {0.51, 1}, {0, 0}, {1, 1}, {-3, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.flag);
        ASSERT_EQ(Call("application_surface_enable", {Num(row.flag)}), "");
        ASSERT_EQ(Call("application_surface_is_enabled", {}), "");
        EXPECT_EQ(Number(), row.enabled);
    }
    ASSERT_EQ(Call("application_surface_draw_enable", {Num(0.5)}), "");
    EXPECT_FALSE(g_ApplicationSurface.drawEnabled);
    ASSERT_EQ(Call("application_surface_draw_enable", {Num(1)}), "");
    EXPECT_TRUE(g_ApplicationSurface.drawEnabled);
}

// Switching the surface off remembers the size it had, so switching it on again restores it;
// switching off twice keeps the size of the first time.
TEST_F(DrawPassBuiltinsTest, SwitchingOffRemembersTheSizeOnlyWhileOn) {
    Enter(0);
    g_ApplicationSurface.width = 320;
    g_ApplicationSurface.height = 200;
    ASSERT_EQ(Call("application_surface_enable", {Num(0)}), "");
    // The size is changed while the surface is off, so a second save would show: 640 x 480 would
    // take the place of 320 x 200.
    g_ApplicationSurface.width = 640;
    g_ApplicationSurface.height = 480;
    ASSERT_EQ(Call("application_surface_enable", {Num(0)}), "");
    EXPECT_EQ(g_ApplicationSurface.savedWidth, 320);
    EXPECT_EQ(g_ApplicationSurface.savedHeight, 200);
}

TEST_F(DrawPassBuiltinsTest, AFixedGuiSizeIsReadBackWhateverTheWindow) {
    Enter(0);
    ASSERT_EQ(Call("display_set_gui_size", {Num(1280), Num(720)}), "");
    EXPECT_EQ(Number(), 0);
    ASSERT_EQ(Call("display_get_gui_width", {}), "");
    EXPECT_EQ(Number(), 1280);
    ASSERT_EQ(Call("display_get_gui_height", {}), "");
    EXPECT_EQ(Number(), 720);
    EXPECT_FALSE(g_GuiSettings.maximise);
    // An offset that no call gave reads 2147483648, here as in the maximise rows below.
    EXPECT_EQ(g_GuiSettings.xOffset, 2147483648.0f);
}

TEST_F(DrawPassBuiltinsTest, MaximiseTakesItsArgumentsExceptTwoMinusOnes) {
    Enter(0);
    // Only the call with exactly two arguments, both -1, falls back to scale 1. With a third
    // argument the same -1 and -1 are taken as scales, and an argument left out keeps its default,
    // as the y scale of 1 does after a lone 2.
    const struct {
        std::initializer_list<TestValue> args;
        float xScale, yScale, xOffset, yOffset;
    } rows[] = {
        {{Num(-1), Num(-1)}, 1, 1, 2147483648.0f, 2147483648.0f},
        {{Num(2), Num(3), Num(10), Num(20)}, 2, 3, 10, 20},
        {{Num(2)}, 2, 1, 2147483648.0f, 2147483648.0f},
        {{Num(-1), Num(-1), Num(5)}, -1, -1, 5, 2147483648.0f},
        {{}, 1, 1, 2147483648.0f, 2147483648.0f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.args.size());
        // Each row starts from a fixed size of 100 x 100, so the width of -1 must come from the
        // maximise call.
        ASSERT_EQ(Call("display_set_gui_size", {Num(100), Num(100)}), "");
        ASSERT_EQ(Call("display_set_gui_maximise", row.args), "");
        EXPECT_TRUE(g_GuiSettings.maximise);
        EXPECT_EQ(g_GuiSettings.width, -1);
        EXPECT_EQ(g_GuiSettings.xScale, row.xScale);
        EXPECT_EQ(g_GuiSettings.yScale, row.yScale);
        EXPECT_EQ(g_GuiSettings.xOffset, row.xOffset);
        EXPECT_EQ(g_GuiSettings.yOffset, row.yOffset);
    }
    // The spelling with z sets the same scales.
    ASSERT_EQ(Call("display_set_gui_maximize", {Num(4), Num(4)}), "");
    EXPECT_EQ(g_GuiSettings.xScale, 4);
}

} // namespace
