// Primitives on real OpenGL: a filled rectangle covers the whole pixels from its first to its
// second corner, and a filled circle the pixels about its centre, read back from the frame.
#include <cmath>

#include "runner/draw/primitives/circle_precision.h"
#include "runner/draw/primitives/primitives.h"
#include "runner/draw/state/draw_colour.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/vertex/vertex_batch.h"
#include "tests/gfx/gl_fixture.h"

namespace {

const Pixel kClear = {0, 0, 0, 255};
const Pixel kRed = {255, 0, 0, 255};

class PrimitiveGl : public GlDeviceTest {
  protected:
    std::vector<Pixel> DrawAndRead(void (*draw)()) {
        EXPECT_TRUE(GR_D3D_BeginFrame());
        GR_D3D_Clear(0xFF000000, 1.0f, 0, 7);
        GR_Draw_SetAlpha(1.0f);
        GR_Draw_SetColour(0x0000FF);
        draw();
        VertexBuilder_Flush();
        return ReadScreen();
    }
};

TEST_F(PrimitiveGl, ARectangleCoversItsCornersPixels) {
    const std::vector<Pixel> screen = DrawAndRead([] { GR_Draw_Rectangle(10, 5, 20, 15, false); });
    ASSERT_EQ(screen.size(), size_t(kWidth * kHeight));
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            const bool inside = x >= 10 && x <= 20 && y >= 5 && y <= 15;
            ASSERT_EQ(screen[size_t(y * kWidth + x)], inside ? kRed : kClear) << x << "," << y;
        }
}

TEST_F(PrimitiveGl, ACircleCoversThePixelsAboutItsCentre) {
    GR_Draw_SetCirclePrecision(64);
    const std::vector<Pixel> screen = DrawAndRead([] { GR_Draw_Circle(30, 20, 12, false); });
    GR_Draw_SetCirclePrecision(24);
    int checked = 0;
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            // Pixel centres against the circle moved by the primitive offset; the polygon's
            // chords stay within 0.1 pixel of the circle at this precision.
            const double d = std::hypot(x + 0.5 - 31, y + 0.5 - 21);
            if (std::fabs(d - 12) < 0.75) continue;
            ++checked;
            ASSERT_EQ(screen[size_t(y * kWidth + x)], d < 12 ? kRed : kClear) << x << "," << y;
        }
    EXPECT_GT(checked, kWidth * kHeight - 200);
}

} // namespace
