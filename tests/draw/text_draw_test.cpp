// Text drawn on Mesa's llvmpipe and read back: glyph rectangles of a data-file font land on the
// rows and columns its metrics, kerning and the alignments give; a FreeType font draws the
// coverage an independent FreeType reading renders.
#include "runner/draw/draw_colour.h"
#include "runner/draw/draw_corner_colours.h"
#include "runner/draw/font.h"
#include "runner/draw/font_table.h"
#include "runner/draw/text_draw.h"
#include "runner/draw/text_element.h"
#include "runner/draw/text_state.h"
#include "runner/gfx/display_device.h"
#include "runner/gfx/render_state_manager.h"
#include "runner/gfx/texture_load_manager.h"
#include "runner/gfx/texture_table.h"
#include "runner/gfx/vertex_batch.h"
#include "runner/run/loader_state.h"
#include "tests/draw/font_test_game.h"
#include "tests/gfx/gl_fixture.h"
#include "tests/support/game_load.h"
#include "tests/support/python_run.h"

#include <cstring>
#include <sstream>

namespace {

constexpr uint32_t kBlack = 0xFF000000;
const Pixel kClear = {0, 0, 0, 255};
const Pixel kRed = {255, 0, 0, 255};

// A rectangle of glyph pixels expected on the screen.
struct Box {
    int32_t left, top, width, height;
};

class TextDrawTest : public GlDeviceTest {
  protected:
    void SetUp() override {
        GlDeviceTest::SetUp();
        if (HasFatalFailure()) return;
        TextureLoadManager_Create();
        g_TextureLoadManager->async = 0;
        datafile::DataFileWriter writer;
        TestFont_AddWithPage(writer, TestFont_Record("fnt_test"));
        FontGame_Load(writer);
        GR_Text_SetFont(0);
        GR_Draw_SetColourWord(0xFF0000FF); // red, opaque
        GR_SetTextureInterpolation(false);
    }
    void TearDown() override {
        GR_Text_SetHAlign(0);
        GR_Text_SetVAlign(0);
        FontGame_Unload();
        delete g_TextureLoadManager;
        g_TextureLoadManager = nullptr;
        GlDeviceTest::TearDown();
    }
    // Draws with the frame's set-up and reads the screen back.
    template <typename Draw> std::vector<Pixel> DrawAndRead(Draw draw) {
        EXPECT_TRUE(GR_D3D_BeginFrame());
        GR_D3D_Clear(kBlack, 1.0f, 0, 7);
        draw();
        std::vector<Pixel> screen = ReadScreen();
        GR_D3D_EndFrame(false);
        return screen;
    }
    // Every pixel is the colour inside one of the boxes and clear outside them.
    static void ExpectBoxes(const std::vector<Pixel>& screen, const std::vector<Box>& boxes,
                            Pixel colour) {
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x) {
                bool inside = false;
                for (const Box& b : boxes)
                    inside |=
                        x >= b.left && x < b.left + b.width && y >= b.top && y < b.top + b.height;
                ASSERT_EQ(screen[size_t(y * kWidth + x)], inside ? colour : kClear)
                    << x << "," << y;
            }
    }
};

struct DrawCase {
    const char* name;
    int32_t halign, valign;
    float x, y;
    const char* text;
    int32_t separation;
    std::vector<Box> boxes; // 'a'-'z' 5 x 10 (shift 6), 'i' 2 x 10 (shift 3), 'W' 9 x 10
};

TEST_F(TextDrawTest, GlyphsLandWhereMetricsKerningAndAlignmentPutThem) {
    const DrawCase cases[] = {
        {"left top", 0, 0, 2, 3, "Wa", -1, {{2, 3, 9, 10}, {10, 3, 5, 10}}}, // 'a' kerned by -2
        {"pen advances", 0, 0, 1, 1, "ab c", -1, {{1, 1, 5, 10}, {7, 1, 5, 10}, {17, 1, 5, 10}}},
        {"kerned after i", 0, 0, 0, 0, "ia", -1, {{0, 0, 2, 10}, {4, 0, 5, 10}}},
        // Two lines centred on 32 and middle-aligned on 24: up by 12 / 2 + 12 / 2.
        {"centre middle",
         1,
         1,
         32,
         24,
         "ab\nW",
         -1,
         {{26, 12, 5, 10}, {32, 12, 5, 10}, {27, 24, 9, 10}}},
        // A width of 7 moves the line 3 to the left.
        {"centre odd", 1, 0, 10, 0, "ia", -1, {{6, 0, 2, 10}, {10, 0, 5, 10}}},
        // Right and bottom, separation 15: up by 12 + 15.
        {"right bottom", 2, 2, 60, 47, "a\nb", 15, {{54, 20, 5, 10}, {54, 35, 5, 10}}},
        {"empty lines step", 0, 0, 0, 0, "a\n\nb", -1, {{0, 0, 5, 10}, {0, 24, 5, 10}}},
        {"missing character", 0, 0, 0, 0, "%a", -1, {{0, 0, 6, 10}, {7, 0, 5, 10}}},
    };
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(c.name);
        GR_Text_SetHAlign(c.halign);
        GR_Text_SetVAlign(c.valign);
        const std::vector<Pixel> screen =
            DrawAndRead([&] { GR_Text_Draw(c.x, c.y, c.text, c.separation, -1); });
        ExpectBoxes(screen, c.boxes, kRed);
    }
    EXPECT_EQ(console, "");
}

TEST_F(TextDrawTest, ColourTextMovesUpByHalfItsLinesAndBlendsAlongTheLine) {
    GR_Text_SetVAlign(1);
    // Middle alignment of three lines with separation 10: up by 10 × 3 / 2.
    const uint32_t colours[4] = {0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF};
    std::vector<Pixel> screen =
        DrawAndRead([&] { GR_Text_DrawColour(0, 20, "a\nb\nc", 10, -1, colours, 1); });
    ExpectBoxes(screen, {{0, 5, 5, 10}, {0, 15, 5, 10}, {0, 25, 5, 10}}, kRed);
    GR_Text_SetVAlign(0);
    // Left red, right blue: the corners blend by pen distance over the line's width (12).
    const uint32_t gradient[4] = {0x0000FF, 0xFF0000, 0xFF0000, 0x0000FF};
    screen = DrawAndRead([&] { GR_Text_DrawColour(0, 0, "WW", -1, -1, gradient, 1); });
    const Pixel left = screen[size_t(5 * kWidth + 0)];
    const Pixel right = screen[size_t(5 * kWidth + 18)];
    EXPECT_GT(left.r, 200);
    EXPECT_LT(left.b, 60);
    EXPECT_LT(right.r, 60);
    EXPECT_GT(right.b, 200);
}

TEST_F(TextDrawTest, AJustifiedTextItemSpreadsItsWords) {
    TextElementLayout layout;
    GR_Text_LayoutTextElement("ab cd ef", 30, 40, 3, true, 0, 0, 0, &layout);
    std::vector<Pixel> screen =
        DrawAndRead([&] { GR_Text_DrawTextElement(2, 3, layout, 0, nullptr, false); });
    // The first line's space is 2 wider; the last line is not justified.
    ExpectBoxes(screen,
                {{2, 3, 5, 10},
                 {8, 3, 5, 10},
                 {20, 3, 5, 10},
                 {26, 3, 5, 10},
                 {2, 15, 5, 10},
                 {8, 15, 5, 10}},
                kRed);
    // Character spacing moves every following glyph.
    GR_Text_LayoutTextElement("ab", 30, 40, 0, false, 3, 0, 0, &layout);
    screen = DrawAndRead([&] { GR_Text_DrawTextElement(0, 0, layout, 3, nullptr, false); });
    ExpectBoxes(screen, {{0, 0, 5, 10}, {9, 0, 5, 10}}, kRed);
}

TEST_F(TextDrawTest, CornerIdsMarkEachVertexOfAGlyph) {
    ASSERT_TRUE(GR_D3D_BeginFrame());
    VertexBuilder_Flush();
    g_ShaderCornerIds = true;
    GR_Text_Draw(0, 0, "a", -1, -1);
    g_ShaderCornerIds = false;
    ASSERT_EQ(g_VertexBatch.count, 6u);
    // Top-left, top-right, bottom-right, bottom-right, bottom-left, top-left; red is 0xFF.
    const uint32_t expected[6] = {0xFF0000FE, 0xFF0000FF, 0xFF0100FE,
                                  0xFF0100FE, 0xFF0100FF, 0xFF0000FE};
    for (uint32_t i = 0; i < 6; ++i) {
        uint32_t colour;
        std::memcpy(&colour, g_VertexBatch.staging + i * 24 + 8, 4);
        EXPECT_EQ(colour, expected[i]) << i;
    }
    GR_D3D_EndFrame(false);
}

TEST_F(TextDrawTest, TransformedTextScalesAboutItsStart) {
    const std::vector<Pixel> screen =
        DrawAndRead([&] { GR_Text_DrawTransformed(4, 2, "ab", -1, -1, 2, 3, 0); });
    ExpectBoxes(screen, {{4, 2, 10, 30}, {16, 2, 10, 30}}, kRed);
    // A quarter turn counter-clockwise: the line runs upwards from its start.
    const std::vector<Pixel> turned =
        DrawAndRead([&] { GR_Text_DrawTransformed(10, 40, "ab", -1, -1, 1, 1, 90); });
    ExpectBoxes(turned, {{10, 35, 10, 5}, {10, 29, 10, 5}}, kRed);
}

TEST_F(TextDrawTest, AFreeTypeLineDrawsTheCoverageFreeTypeRenders) {
    const char* text = "Ag Wy,";
    std::string output, error;
    ASSERT_TRUE(Python_Run(TEST_SOURCE_DIR "/text_render_reference.py",
                           {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "14", "3", "5",
                            std::to_string(kWidth), std::to_string(kHeight), text},
                           &output, &error))
        << error;
    const int32_t font = Font_AddFile("DejaVuSans.ttf", 14, false, false, 32, 255);
    ASSERT_GE(font, 0) << console;
    GR_Text_SetFont(font);
    GR_Draw_SetColourWord(0xFFFFFFFF);
    const std::vector<Pixel> screen = DrawAndRead([&] { GR_Text_Draw(3, 5, text, -1, -1); });
    std::istringstream rows(output);
    int32_t inked = 0;
    for (int32_t y = 0; y < kHeight; ++y) {
        std::string row;
        rows >> row;
        for (int32_t x = 0; x < kWidth; ++x) {
            const int expected = std::stoi(row.substr(size_t(2 * x), 2), nullptr, 16);
            const Pixel p = screen[size_t(y * kWidth + x)];
            ASSERT_NEAR(p.r, expected, 2) << x << "," << y;
            ASSERT_EQ(p.r, p.b) << x << "," << y;
            inked += expected > 128;
        }
    }
    EXPECT_GT(inked, 40);
    EXPECT_EQ(console, "");
}

} // namespace
