// Colour conversions: HSV both ways, blends and products.
#include "runner/gfx/images/colour_convert.h"

#include <gtest/gtest.h>

namespace {

// Hue runs over 0 to 255 for the full circle, so 300 degrees are 300 * 255 / 360 = 212.5. Red is
// the low byte of a colour. Greys have no hue or saturation, and both read 0.
TEST(ColourConvert, ColourToHsv) {
    const struct {
        uint32_t colour;
        float h, s, v;
    } cases[] = {
        {0x0000FF, 0, 255, 255},   // red
        {0xFF0000, 170, 255, 255}, // blue: 240 degrees
        {0x00FF00, 85, 255, 255},  // green: 120 degrees
        {0x000000, 0, 0, 0},          {0x808080, 0, 0, 128},
        {0xFF00FF, 212.5f, 255, 255}, // magenta: 300 degrees
    };
    for (const auto& c : cases) {
        HSVTriple hsv;
        Colour_ToHSV(&hsv, c.colour);
        EXPECT_FLOAT_EQ(hsv.h, c.h) << std::hex << c.colour;
        EXPECT_FLOAT_EQ(hsv.s, c.s) << std::hex << c.colour;
        EXPECT_FLOAT_EQ(hsv.v, c.v) << std::hex << c.colour;
    }
}

TEST(ColourConvert, HsvToColour) {
    const struct {
        float h, s, v;
        uint32_t colour;
    } cases[] = {
        {0, 255, 255, 0x0000FF},     {255, 255, 255, 0x0000FF}, // 255 is 360 degrees, so 0
        {85, 255, 255, 0x00FF00},    {170, 255, 255, 0xFF0000}, {0, 0, 128, 0x808080},
        {42.5f, 255, 255, 0x00FFFF}, {300, -5, 1000, 0xFFFFFF}, // clamped by HSV_Set
    };
    for (const auto& c : cases) {
        HSVTriple hsv;
        // The row with 300, -5 and 1000 becomes 255, 0 and 255; with no saturation the hue has no
        // effect and the result is white.
        HSV_Set(&hsv, c.h, c.s, c.v);
        EXPECT_EQ(HSV_ToColour(hsv), c.colour) << c.h << " " << c.s << " " << c.v;
    }
}

TEST(ColourConvert, BlendAndMultiply) {
    EXPECT_EQ(Colour_Blend(0x000000, 0xFFFFFF, 0.5f), 0x808080u); // 127.5 goes to the even 128
    EXPECT_EQ(Colour_Blend(0x102030, 0x405060, 0.0f), 0x102030u);
    EXPECT_EQ(Colour_Blend(0x102030, 0x405060, 1.0f), 0x405060u);
    // The weight is not clamped: red becomes 255 + 2 * (0 - 255) = -255.
    EXPECT_EQ(Colour_Blend(0x0000FF, 0x000000, 2.0f), 0x000001u); // -255 keeps its low byte
    EXPECT_EQ(Colour_Multiply(0x808080, 0x808080), 0x404040u);
    // Each channel is a * b / 255 with the fraction dropped: 255 * 127 gives 127, and 16 * 127 =
    // 2032 gives 7.
    EXPECT_EQ(Colour_Multiply(0xFF10FF, 0x7F7F00), 0x7F0700u);
    RGBTriple triple;
    RGBTriple_Set(&triple, 1, 2, 3);
    EXPECT_EQ(triple.b, 3);
    EXPECT_EQ(triple.r, 1);
    // Red goes to the low byte and blue to bits 16 to 23.
    EXPECT_EQ(RGBTriple_ToColour(triple), 0x030201u);
}

} // namespace
