// Text drawn on Mesa's llvmpipe and read back: glyph rectangles of a data-file font land on the
// rows and columns its metrics, kerning and the alignments give; a FreeType font draws the
// coverage an independent FreeType reading renders.
#include "runner/draw/fonts/font.h"
#include "runner/draw/fonts/font_table.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/draw/state/draw_colour.h"
#include "runner/draw/state/draw_corner_colours.h"
#include "runner/draw/text/text_draw.h"
#include "runner/draw/text/text_element.h"
#include "runner/draw/text/text_state.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/pages/texture_load_manager.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/gfx/textures/texture_table.h"
#include "runner/gfx/vertex/vertex_batch.h"
#include "runner/run/loader/loader_state.h"
#include "tests/draw/font_test_game.h"
#include "tests/gfx/gl_fixture.h"
#include "tests/lib/lib_test_util.h"
#include "tests/support/game_load.h"
#include "tests/support/python_run.h"

#include <cstring>
#include <sstream>

namespace {

constexpr uint32_t kBlack = 0xFF000000;
const Pixel kClear = {0, 0, 0, 255};
const Pixel kRed = {255, 0, 0, 255};
const Pixel kBlue = {0, 0, 255, 255};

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
        AddToGame(writer);
        FontGame_Load(writer);
        GR_Text_SetFont(0);
        GR_Draw_SetColourWord(0xFF0000FF); // red, opaque
        GR_SetTextureInterpolation(false);
    }
    // Further assets of the test's game.
    virtual void AddToGame(datafile::DataFileWriter&) {}
    void TearDown() override {
        GR_Text_SetHAlign(0);
        GR_Text_SetVAlign(0);
        Sprite_FreeAll();
        FontGame_Unload();
        Function_FreeAll();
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
    // Runs the built-in by name; its result is kept in `result`.
    template <typename... T> void Call(const char* name, const T&... values) {
        constexpr size_t n = sizeof...(values);
        RValue block[n + 1];
        RValue* pointers[n + 1];
        size_t i = 0;
        ((PutArgument(&block[i], values), pointers[i] = &block[i], ++i), ...);
        int32_t index = -1;
        ASSERT_TRUE(Function_Find(name, &index)) << name;
        RValue_Free(&result.v);
        Builtin_Call(nullptr, nullptr, &result.v, int32_t(n), index, pointers);
        for (size_t k = 0; k < n; ++k)
            RValue_Free(&block[k]);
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

    TV result;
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

// Each batch of glyphs lies further into the frame's vertex buffer than the one before it;
// every one lands where it was drawn.
TEST_F(TextDrawTest, GlyphsOfLaterBatchesLandWhereTheyWereDrawn) {
    const std::vector<Pixel> screen = DrawAndRead([&] {
        for (int32_t y : {0, 12, 24}) {
            GR_Text_Draw(2, float(y), "ab", -1, -1);
            VertexBuilder_Flush();
        }
    });
    ExpectBoxes(screen,
                {{2, 0, 5, 10},
                 {8, 0, 5, 10},
                 {2, 12, 5, 10},
                 {8, 12, 5, 10},
                 {2, 24, 5, 10},
                 {8, 24, 5, 10}},
                kRed);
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

// Separations near the 32-bit limit move aligned text by the whole distance: the first line
// of text started that far below lands back on the top row.
TEST_F(TextDrawTest, AlignmentWithHugeSeparationsMovesTheWholeDistance) {
    constexpr double kStep = 1073741824; // 2^30
    const struct {
        const char* name;
        bool colour;
        int32_t valign;
        double y;
        const char* text;
    } cases[] = {
        {"bottom: up by 12 + 4 steps", false, 2, 4294967296.0, "a\nb\nc\nd\ne"},
        {"middle: up by 6 + 2 steps", false, 1, 2147483648.0, "a\nb\nc\nd\ne"},
        {"colour bottom: up by 4 steps", true, 2, 4294967296.0, "a\nb\nc\nd"},
        {"colour middle: up by 2 steps", true, 1, 2147483648.0, "a\nb\nc\nd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Call("draw_set_valign", c.valign);
        const std::vector<Pixel> screen = DrawAndRead([&] {
            if (c.colour)
                Call("draw_text_ext_colour", 0, c.y, c.text, kStep, -1, 0x0000FF, 0x0000FF,
                     0x0000FF, 0x0000FF, 1);
            else
                Call("draw_text_ext", 0, c.y, c.text, kStep, -1);
        });
        ExpectBoxes(screen, {{0, 0, 5, 10}}, kRed);
    }
    EXPECT_EQ(console, "");
}

// A character wider than the wrap width ends the text: the lines before it are drawn and the
// call reports it once.
TEST_F(TextDrawTest, ACharacterWiderThanTheWrapWidthEndsTheTextWithOneReport) {
    tagIConsole* startup = StartupConsole;
    StartupConsole = RunnerConsole;
    const std::vector<Pixel> screen =
        DrawAndRead([&] { Call("draw_text_ext", 0, 0, "ab W ab W", -1, 8); });
    StartupConsole = startup;
    ExpectBoxes(screen, {{0, 0, 5, 10}, {6, 0, 5, 10}}, kRed);
    EXPECT_EQ(console, "string \"ab W ab W\" with width 8 - unable to fit\ncallstack - \n");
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
    ASSERT_EQ(g_VertexBatch.count, 4u);
    // Top-left, top-right, bottom-right, bottom-left; red is 0xFF.
    const uint32_t expected[4] = {0xFF0000FE, 0xFF0000FF, 0xFF0100FE, 0xFF0100FF};
    for (uint32_t i = 0; i < 4; ++i) {
        uint32_t colour;
        std::memcpy(&colour, g_VertexBatch.staging + i * 24 + 8, 4);
        EXPECT_EQ(colour, expected[i]) << i;
    }
    GR_D3D_EndFrame(false);
}

// The alpha argument is limited to 0..1 before it becomes the vertices' alpha byte.
TEST_F(TextDrawTest, ColourTextAlphaIsLimitedToItsByte) {
    const struct {
        double alpha;
        uint32_t byte;
    } cases[] = {{0.5, 127}, {1e10, 255}, {-1e10, 0}, {2, 255}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alpha);
        ASSERT_TRUE(GR_D3D_BeginFrame());
        VertexBuilder_Flush();
        Call("draw_text_colour", 0, 0, "a", 0xFF, 0xFF, 0xFF, 0xFF, c.alpha);
        ASSERT_EQ(g_VertexBatch.count, 4u);
        for (uint32_t i = 0; i < 4; ++i) {
            uint32_t colour;
            std::memcpy(&colour, g_VertexBatch.staging + i * g_VertexBatch.stride + 8, 4);
            EXPECT_EQ(colour, c.byte << 24 | 0xFF) << i;
        }
        GR_D3D_EndFrame(false);
    }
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

// A game whose font 1 is the test font scaled 1.5 wide and 2 high by its record.
class ScaledFontDrawTest : public TextDrawTest {
  protected:
    void AddToGame(datafile::DataFileWriter& writer) override {
        TestFont_AddWithPage(writer, TestFont_Scaled("fnt_scaled"));
    }
};

// "ai" measures 13 (int(9 + 4.5)) while its pen ends at 13.5: the gradient stops at its last
// colour instead of running past it into the next channel.
TEST_F(ScaledFontDrawTest, GradientsEndOnTheirLastColourAtAFractionalScale) {
    Call("draw_set_font", 1);
    // Black on the left to white on the right; 'a' ends 9 / 13 of the way, at grey 177.
    // Vertices: top-left, top-right, bottom-right, bottom-left.
    const uint32_t greys[8] = {0, 177, 177, 0, 177, 255, 255, 177};
    // A first draw sizes the batch for both glyphs, so that they can be read from it together.
    ASSERT_TRUE(GR_D3D_BeginFrame());
    Call("draw_text", 0, 0, "ai");
    GR_D3D_EndFrame(false);
    for (const bool transformed : {false, true}) {
        SCOPED_TRACE(transformed ? "transformed" : "plain");
        ASSERT_TRUE(GR_D3D_BeginFrame());
        VertexBuilder_Flush();
        if (transformed)
            Call("draw_text_transformed_colour", 0, 0, "ai", 1, 1, 0, 0, 0xFFFFFF, 0xFFFFFF, 0, 1);
        else
            Call("draw_text_colour", 0, 0, "ai", 0, 0xFFFFFF, 0xFFFFFF, 0, 1);
        ASSERT_EQ(g_VertexBatch.count, 8u);
        for (uint32_t i = 0; i < 8; ++i) {
            uint32_t colour;
            std::memcpy(&colour, g_VertexBatch.staging + i * g_VertexBatch.stride + 8, 4);
            EXPECT_EQ(colour, 0xFF000000 | greys[i] * 0x010101) << i;
        }
        GR_D3D_EndFrame(false);
    }
    EXPECT_EQ(console, "");
}

// A game with a sprite font: the sprite "spr_glyphs" is 8 x 10 with origin (2, 3); frame 0
// ('A') has content in columns 0-5, frame 1 ('B') in columns 2-4, frame 2 ('C') in columns 1-4
// and rows 2-7, all on a white page. Fonts are made and drawn through the built-ins.
class SpriteFontDrawTest : public TextDrawTest {
  protected:
    void AddToGame(datafile::DataFileWriter& writer) override {
        constexpr uint32_t width = 32, height = 16;
        datafile::TexturePageRecord page;
        page.width = width;
        page.height = height;
        for (uint32_t word : {0x20574152u, width, height, 0u})
            for (int i = 0; i < 4; ++i)
                page.image.push_back(uint8_t(word >> (8 * i)));
        page.image.resize(page.image.size() + width * height * 4, 255);
        const auto pageIndex = int16_t(writer.AddTexturePage(page));
        datafile::SpriteRecord sprite;
        sprite.name = "spr_glyphs";
        sprite.width = 8;
        sprite.height = 10;
        sprite.xOrigin = 2;
        sprite.yOrigin = 3;
        sprite.bboxRight = 7;
        sprite.bboxBottom = 9;
        struct Crop {
            int16_t x, left, top, width, height;
        };
        for (const Crop& c : {Crop{0, 0, 0, 6, 10}, Crop{8, 2, 0, 3, 10}, Crop{12, 1, 2, 4, 6}}) {
            datafile::PageEntryRecord entry;
            entry.x = c.x;
            entry.width = entry.targetWidth = c.width;
            entry.height = entry.targetHeight = c.height;
            entry.xOffset = c.left;
            entry.yOffset = c.top;
            entry.frameWidth = 8;
            entry.frameHeight = 10;
            entry.page = pageIndex;
            sprite.frames.push_back(int32_t(writer.AddPageEntry(entry)));
        }
        writer.AddSprite(sprite);
    }

    // Makes the font with the built-in and makes it the draw font.
    template <typename... T> void UseFont(const char* maker, const T&... values) {
        Call(maker, values...);
        ASSERT_EQ(result.v.Kind(), VALUE_REF) << maker;
        RValue_CopyInto(&font.v, &result.v);
        Call("draw_set_font", font);
    }

    TV font;
};

struct SpriteTextCase {
    const char* name;
    const char* builtin;
    std::vector<double> arguments; // after the text
    const char* text;
    Pixel colour;
    std::vector<Box> boxes;
};

TEST_F(SpriteFontDrawTest, FramesLandAtThePenAsTheSpriteDrawerPlacesThem) {
    // Every glyph 9 wide (the sprite's width and a separation of 1), the space too.
    UseFont("font_add_sprite", 0, 65, 0, 1);
    constexpr double kBlueBgr = 0xFF0000;
    const SpriteTextCase cases[] = {
        // The origin (2, 3) applies: the frame's top-left is 2 left of and 3 above the pen.
        {"plain", "draw_text", {}, "AB C", kRed, {{8, 5, 6, 10}, {19, 5, 3, 10}, {36, 7, 4, 6}}},
        // The general drawer takes the origin off the start: the same places.
        {"colour",
         "draw_text_colour",
         {kBlueBgr, kBlueBgr, kBlueBgr, kBlueBgr, 1},
         "AB C",
         kBlue,
         {{8, 5, 6, 10}, {19, 5, 3, 10}, {36, 7, 4, 6}}},
        // Twice as wide: the origin and the advance scale with the frames.
        {"scaled",
         "draw_text_transformed",
         {2, 1, 0},
         "AB",
         kRed,
         {{6, 5, 12, 10}, {28, 5, 6, 10}}},
    };
    for (const SpriteTextCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Pixel> screen = DrawAndRead([&] {
            if (c.arguments.size() == 3)
                Call(c.builtin, 10, 8, c.text, c.arguments[0], c.arguments[1], c.arguments[2]);
            else if (c.arguments.size() == 5)
                Call(c.builtin, 10, 8, c.text, c.arguments[0], c.arguments[1], c.arguments[2],
                     c.arguments[3], c.arguments[4]);
            else
                Call(c.builtin, 10, 8, c.text);
        });
        ExpectBoxes(screen, c.boxes, c.colour);
    }
    EXPECT_EQ(console, "");
}

TEST_F(SpriteFontDrawTest, TurnedLinesPlaceEachFrameAboutItsOriginAtThePen) {
    UseFont("font_add_sprite", 0, 65, 0, 1);
    // A quarter turn: the line runs up the screen, 9 pixels a glyph. Frame point (u, v) lies at
    // the pen plus (v - 3, 2 - u), for the plain and the general drawer alike.
    const std::vector<Box> boxes = {{17, 36, 10, 6}, {17, 28, 10, 3}};
    std::vector<Pixel> screen =
        DrawAndRead([&] { Call("draw_text_transformed", 20, 40, "AB", 1, 1, 90); });
    ExpectBoxes(screen, boxes, kRed);
    screen = DrawAndRead([&] {
        Call("draw_text_transformed_colour", 20, 40, "AB", 1, 1, 90, 0xFF0000, 0xFF0000, 0xFF0000,
             0xFF0000, 1);
    });
    ExpectBoxes(screen, boxes, kBlue);
    EXPECT_EQ(console, "");
}

TEST_F(SpriteFontDrawTest, ProportionalGlyphsSitTheSeparationApart) {
    // Advances from the frames' content: A 6 + 2, B 3 + 2, C 4 + 2; the added space is 8.
    UseFont("font_add_sprite_ext", 0, "ABC", 1, 2);
    std::vector<Pixel> screen = DrawAndRead([&] { Call("draw_text", 10, 8, "ABC"); });
    ExpectBoxes(screen, {{8, 5, 6, 10}, {16, 5, 3, 10}, {21, 7, 4, 6}}, kRed);
    screen = DrawAndRead([&] { Call("draw_text", 10, 8, "A C"); });
    ExpectBoxes(screen, {{8, 5, 6, 10}, {24, 7, 4, 6}}, kRed);
    EXPECT_EQ(console, "");
}

TEST_F(SpriteFontDrawTest, ColourTextBlendsAlongTheLine) {
    UseFont("font_add_sprite", 0, 65, 0, 1);
    // Red on the left to blue on the right over the line's 18 pixels.
    const std::vector<Pixel> screen = DrawAndRead(
        [&] { Call("draw_text_colour", 10, 8, "AA", 0x0000FF, 0xFF0000, 0xFF0000, 0x0000FF, 1); });
    const Pixel left = screen[size_t(10 * kWidth + 8)];
    const Pixel right = screen[size_t(10 * kWidth + 22)];
    EXPECT_GT(left.r, 200);
    EXPECT_LT(left.b, 60);
    EXPECT_LT(right.r, 100);
    EXPECT_GT(right.b, 150);
}

TEST_F(SpriteFontDrawTest, TextItemFramesHaveTheirTopLeftAtThePen) {
    UseFont("font_add_sprite_ext", 0, "ABC", 1, 2);
    TextElementLayout layout;
    GR_Text_LayoutTextElement("AB", 100, 40, 0, false, 3, 0, 0, &layout);
    // A's frame at (10, 8); the pen then moves by A's 8 and the spacing of 3.
    const std::vector<Pixel> screen =
        DrawAndRead([&] { GR_Text_DrawTextElement(10, 8, layout, 3, nullptr, false); });
    ExpectBoxes(screen, {{10, 8, 6, 10}, {21, 8, 3, 10}}, kRed);
    EXPECT_EQ(console, "");
}

} // namespace
