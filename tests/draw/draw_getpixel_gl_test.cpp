// draw_getpixel and draw_getpixel_ext on real OpenGL: the pixel of the current target at a room
// position, with or without alpha, as a colour word or, for float targets, as reals.
#include "tests/gfx/gl_builtin_fixture.h"

namespace {

class DrawGetPixelTest : public GlBuiltinTest {
  protected:
    std::unique_ptr<TV> Target(double format) {
        TV w = Real(32), h = Real(16), f = Real(format);
        auto surface = Call("surface_create", {&w, &h, &f});
        Call("surface_set_target", {&surface->v});
        return surface;
    }
    void Clear(uint32_t colour, double alpha) {
        TV c = Real(colour), a = Real(alpha);
        Call("draw_clear_alpha", {&c, &a});
    }
    std::unique_ptr<TV> Read(const char* name, double x, double y) {
        TV px = Real(x), py = Real(y);
        return Call(name, {&px, &py});
    }
};

TEST_F(DrawGetPixelTest, ColourTargetsGiveTheWordWithOrWithoutAlpha) {
    auto surface = Target(6);
    Clear(0x336699, 1);
    TV colour = Real(0x0000FF);
    Call("draw_set_colour", {&colour});
    TV l = Real(10), t = Real(4), r = Real(14), b = Real(8), filled = Real(0);
    Call("draw_rectangle", {&l, &t, &r, &b, &filled});

    EXPECT_EQ(uint32_t(Number(Read("draw_getpixel_ext", 1, 1))), 0xFF336699u);
    EXPECT_EQ(uint32_t(Number(Read("draw_getpixel", 1, 1))), 0x336699u);
    // Room positions are truncated to the pixel that holds them.
    EXPECT_EQ(uint32_t(Number(Read("draw_getpixel_ext", 12.9, 6.5))), 0xFF0000FFu);
    EXPECT_EQ(uint32_t(Number(Read("draw_getpixel", 12.9, 6.5))), 0x0000FFu);

    Clear(0x00FF00, 0);
    EXPECT_EQ(uint32_t(Number(Read("draw_getpixel_ext", 31, 15))), 0x0000FF00u);
    // Outside the target nothing is read.
    EXPECT_EQ(Number(Read("draw_getpixel_ext", -3, 2)), 0);
    Call("surface_reset_target");
    EXPECT_EQ(TakeError(), "");
}

TEST_F(DrawGetPixelTest, FloatTargetsGiveArraysOfFourOrThreeReals) {
    struct Case {
        double format;
        std::vector<double> ext, plain;
    };
    // Cleared to red at alpha 0.5: one channel for the r formats, all four for rgba.
    const Case cases[] = {
        {15, {1, 0, 0, 0.5}, {1, 0, 0}},
        {14, {1, 0, 0, 0.5}, {1, 0, 0}},
        {10, {1, 0, 0, 0}, {1, 0, 0}},
        {9, {1, 0, 0, 0}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        auto surface = Target(c.format);
        Clear(0x0000FF, 0.5);
        std::vector<double> ext = Reals(Read("draw_getpixel_ext", 3, 3));
        std::vector<double> plain = Reals(Read("draw_getpixel", 3, 3));
        ASSERT_EQ(ext.size(), 4u);
        ASSERT_EQ(plain.size(), 3u);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(ext[i], c.ext[i], 1.0 / 255) << i;
        for (size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(plain[i], c.plain[i], 1.0 / 255) << i;
        Call("surface_reset_target");
    }
    EXPECT_EQ(TakeError(), "");
}

} // namespace
