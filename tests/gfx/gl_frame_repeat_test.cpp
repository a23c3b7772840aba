// Frames that repeat the ones before on real OpenGL: dropped without a present while the
// pictures stay; drawn every time when they add to what the last frame left; played before a
// read-back or a change, and after the window lost its picture.
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/device/frame_recorder.h"
#include "tests/gfx/gl_builtin_fixture.h"
#include "tests/gfx/gl_draw_helpers.h"

#include <functional>

namespace {

constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kRed = 0xFF0000FF; // 0xAABBGGRR
constexpr uint32_t kBlue = 0xFFFF0000;
constexpr uint32_t kDimRed = 0xFF000010;
constexpr int32_t kBmAdd = 1;

class FrameRepeatTest : public GlBuiltinTest {
  protected:
    void SetUp() override {
        GlBuiltinTest::SetUp();
        TV size = Real(16);
        surface = Call("surface_create", {&size, &size});
    }

    static void Fill(uint32_t colour) { GR_D3D_Clear(colour, 1.0f, 0, 7); }

    // One frame of the runner around the body, presented.
    static void Frame(const std::function<void()>& body) {
        ASSERT_TRUE(GR_D3D_BeginFrame());
        body();
        ASSERT_TRUE(GR_D3D_EndFrame(true));
    }

    // The surface cleared black with a rectangle of the colour, drawn onto the cleared screen.
    void Scene(uint32_t colour) {
        Fill(kBlack);
        Call("surface_set_target", {&surface->v});
        Fill(kBlack);
        DrawColourRectangle(4, 4, 12, 12, colour);
        Call("surface_reset_target");
        TV x = Real(8), y = Real(8);
        Call("draw_surface", {&surface->v, &x, &y});
    }

    uint32_t SurfacePixel(int32_t x, int32_t y) {
        TV px = Real(x), py = Real(y);
        return uint32_t(Number(Call("surface_getpixel_ext", {&surface->v, &px, &py})));
    }

    static ::Pixel ScreenAt(const std::vector<::Pixel>& screen, int32_t x, int32_t y) {
        return screen[size_t(y * kWidth + x)];
    }

    static uint64_t Dropped() { return g_DisplayDevice.recorder->RepeatsDropped(); }

    std::unique_ptr<TV> surface;
};

TEST_F(FrameRepeatTest, AFrameLikeTheTwoBeforeIsDroppedAndThePicturesStay) {
    const uint32_t presents = g_DisplayDevice.presentCount;
    for (int32_t i = 0; i < 8; ++i)
        Frame([&] { Scene(kRed); });
    EXPECT_GE(Dropped(), 5u) << "from the third repeat on";
    EXPECT_EQ(g_DisplayDevice.presentCount - presents, 8 - Dropped());
    EXPECT_EQ(SurfacePixel(8, 8), kRed);
    const auto screen = ReadScreen();
    EXPECT_EQ(ScreenAt(screen, 16, 16), (::Pixel{255, 0, 0, 255})) << "the surface, drawn";
    EXPECT_EQ(ScreenAt(screen, 2, 2), (::Pixel{0, 0, 0, 255}));

    // A frame that differs is drawn and presented in full.
    const uint64_t dropped = Dropped();
    const uint32_t before = g_DisplayDevice.presentCount;
    Frame([&] { Scene(kBlue); });
    EXPECT_EQ(Dropped(), dropped);
    EXPECT_EQ(g_DisplayDevice.presentCount, before + 1);
    EXPECT_EQ(SurfacePixel(8, 8), kBlue);
    EXPECT_EQ(ScreenAt(ReadScreen(), 16, 16), (::Pixel{0, 0, 255, 255}));
}

// Each frame adds to the surface without clearing it, so each leaves a brighter one: none of
// them repeats what the last left, however alike their drawing.
TEST_F(FrameRepeatTest, AFrameThatAddsToTheLastOnesPictureIsDrawnEveryTime) {
    Call("surface_set_target", {&surface->v});
    Fill(kBlack);
    Call("surface_reset_target");
    TV add = Real(kBmAdd);
    Call("gpu_set_blendmode", {&add});
    for (int32_t i = 0; i < 6; ++i) {
        Frame([&] {
            Fill(kBlack);
            Call("surface_set_target", {&surface->v});
            DrawColourRectangle(0, 0, 16, 16, kDimRed);
            Call("surface_reset_target");
        });
    }
    EXPECT_EQ(Dropped(), 0u);
    EXPECT_EQ(SurfacePixel(8, 8), 0xFF000000u | 6 * 0x10) << "six frames added their red";
}

// The read-back in a frame that is held back sees that frame's drawing before it: the held
// commands are played first, and the frame is then no longer one that can be dropped.
TEST_F(FrameRepeatTest, AReadBackInAHeldFrameSeesWhatTheFrameDrewBeforeIt) {
    for (int32_t i = 0; i < 4; ++i)
        Frame([&] { Scene(kRed); });
    const uint64_t dropped = Dropped();
    uint32_t seen = 0;
    Frame([&] {
        Scene(kRed);
        Call("surface_set_target", {&surface->v});
        Fill(kBlue);
        Call("surface_reset_target");
        seen = SurfacePixel(8, 8);
    });
    EXPECT_EQ(seen, kBlue);
    EXPECT_EQ(Dropped(), dropped);
}

// After the window lost its picture the next frame is presented, though it repeats the last.
TEST_F(FrameRepeatTest, AFrameAfterTheWindowLostItsPictureIsPresented) {
    for (int32_t i = 0; i < 5; ++i)
        Frame([&] { Scene(kRed); });
    const uint32_t presents = g_DisplayDevice.presentCount;
    Frame([&] { Scene(kRed); });
    EXPECT_EQ(g_DisplayDevice.presentCount, presents) << "dropped";
    GR_D3D_Repaint();
    Frame([&] { Scene(kRed); });
    EXPECT_EQ(g_DisplayDevice.presentCount, presents + 1);
}

} // namespace
