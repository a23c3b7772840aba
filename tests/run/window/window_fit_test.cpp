// Fitting the window to the screen (narrowing to the width, lowering to the height less the
// caption, with and without keeping the aspect ratio), the coordinate and depth clamps and the
// standard cursors.
#include "runner/draw/state/draw_depth.h"
#include "runner/run/window/main_window.h"
#include "runner/run/window/window_fit.h"

#include <gtest/gtest.h>

namespace {

// Checks the size fitting, the clamps and the cursor lookup against fixed values. The fitting
// cases sit in a table whose names are traced, so a failure tells which situation broke. Values
// outside the 16000 limits must come back as the limit itself, and values inside must come back
// unchanged, fractions included.
TEST(WindowFit, SizesFitTheScreen) {
    const struct {
        const char* name;
        int32_t width, height, screenWidth, screenHeight, allowance;
        bool keepAspect;
        int32_t fitWidth, fitHeight;
    } cases[] = {
        {"16:9 kept", 1920, 1080, 1280, 720, 32, true, 1223, 688},
        {"16:9 not kept", 1920, 1080, 1280, 720, 32, false, 1280, 688},
        {"fits already", 800, 480, 1920, 1080, 32, true, 800, 480},
        {"too wide only", 2000, 500, 1000, 800, 32, true, 1000, 250},
        {"too high only", 600, 1000, 1920, 832, 32, true, 480, 800},
        {"borderless has no allowance", 640, 720, 1280, 720, 0, true, 640, 720},
        {"zero height stays", 640, 0, 320, 200, 32, false, 320, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t width = c.width;
        int32_t height = c.height;
        // Width and height go in by reference and come back changed. In the first case the height
        // may be at most 720 - 32 = 688, and the kept ratio then gives a width of 1920 * 688 /
        // 1080 = 1223.1, stored as 1223.
        Window_FitToScreen(width, height, c.screenWidth, c.screenHeight, c.allowance, c.keepAspect);
        EXPECT_EQ(width, c.fitWidth);
        EXPECT_EQ(height, c.fitHeight);
    }
}

TEST(WindowFit, CoordinatesAreClamped) {
    EXPECT_EQ(Window_ClampCoordinate(-20000.0f), -16000.0f);
    EXPECT_EQ(Window_ClampCoordinate(16000.5f), 16000.0f);
    EXPECT_EQ(Window_ClampCoordinate(12.25f), 12.25f);
    Draw_SetDepth(-16001.0f);
    EXPECT_EQ(Draw_GetDepth(), -16000.0f);
    Draw_SetDepth(250.5f);
    EXPECT_EQ(Draw_GetDepth(), 250.5f);
}

TEST(WindowFit, StandardCursorsInTheirOrder) {
    EXPECT_EQ(Window_GetStandardCursor(0), OsCursorShape::Arrow);
    EXPECT_EQ(Window_GetStandardCursor(2), OsCursorShape::IBeam);
    EXPECT_EQ(Window_GetStandardCursor(9), OsCursorShape::Hand);
    EXPECT_EQ(Window_GetStandardCursor(13), OsCursorShape::SizeAll);
    // A number beyond those checked above falls back to the arrow.
    EXPECT_EQ(Window_GetStandardCursor(14), OsCursorShape::Arrow);
}

} // namespace
