// The glyph cache of a FreeType font: cells rendered as an independent FreeType reading renders
// them, cells that grow and empty the cache, slots reused oldest first, and texels a cell keeps
// for the glyph last drawn into it.
#include "runner/draw/fonts/font.h"
#include "runner/draw/fonts/font_freetype.h"
#include "runner/draw/fonts/font_table.h"
#include "runner/gfx/textures/gpu_texture.h"
#include "runner/gfx/textures/texture_table.h"
#include "tests/draw/font_test_game.h"
#include "tests/support/python_run.h"

#include <sstream>

namespace {

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class GlyphCacheTest : public FontGameTest {
  protected:
    void SetUp() override {
        FontGameTest::SetUp();
        LoadTestFont();
    }
    CFontLF* Add(float size) {
        const int32_t index = Font_AddFile("DejaVuSans.ttf", size, false, false, 32, 127);
        EXPECT_GE(index, 0) << console.text;
        return Font_Get(index);
    }
    // The alpha of a texel of the font's cache texture.
    static int32_t AlphaAt(const CFontLF* font, int32_t x, int32_t y) {
        const GPUTexture* gpu = GR_Texture_GetEntry(font->texture)->gpu;
        const auto* texels = reinterpret_cast<const uint32_t*>(gpu->pixels);
        return int32_t(texels[size_t(y) * size_t(gpu->width) + size_t(x)] >> 24);
    }
    // The texels of a cached glyph's rectangle, row by row.
    static std::vector<uint32_t> Texels(const CFontLF* font, const FontGlyph& glyph) {
        const GPUTexture* gpu = GR_Texture_GetEntry(font->texture)->gpu;
        const auto* texels = reinterpret_cast<const uint32_t*>(gpu->pixels);
        std::vector<uint32_t> out;
        for (int32_t y = 0; y < glyph.height; ++y)
            for (int32_t x = 0; x < glyph.width; ++x)
                out.push_back(
                    texels[size_t(glyph.y + y) * size_t(gpu->width) + size_t(glyph.x + x)]);
        return out;
    }
};

TEST_F(GlyphCacheTest, ACachedGlyphHoldsTheCoverageFreeTypeRenders) {
    for (const bool mono : {false, true}) {
        SCOPED_TRACE(mono ? "monochrome" : "antialiased");
        g_FontAddAntialias = !mono;
        CFontLF* font = Add(20);
        g_FontAddAntialias = true;
        std::vector<std::string> args = {kDejaVu, "20", std::to_string(int('&'))};
        if (mono) args.push_back("mono");
        std::string output, error;
        ASSERT_TRUE(Python_Run(TEST_SOURCE_DIR "/glyph_bitmap_reference.py", args, &output, &error))
            << error;
        std::istringstream lines(output);
        int32_t top, width, rows;
        lines >> top >> width >> rows;

        const FontGlyph* glyph = font->GetGlyph('&', true);
        ASSERT_GE(glyph->x, 2); // inside the border
        ASSERT_GE(glyph->y, 2);
        EXPECT_EQ(glyph->width, width);
        EXPECT_EQ(glyph->height, top + rows);
        EXPECT_EQ(font->cache.cellWidth, width);
        EXPECT_EQ(font->cache.cellHeight, top + rows);
        for (int32_t y = 0; y < top; ++y)
            EXPECT_EQ(AlphaAt(font, glyph->x + width / 2, glyph->y + y), 0) << "row " << y;
        for (int32_t r = 0; r < rows; ++r) {
            std::string hex;
            lines >> hex;
            for (int32_t x = 0; x < width; ++x)
                ASSERT_EQ(AlphaAt(font, glyph->x + x, glyph->y + top + r),
                          std::stoi(hex.substr(size_t(2 * x), 2), nullptr, 16))
                    << "row " << r << " column " << x;
        }
        // The border around the cell stays clear.
        for (int32_t r = 0; r < rows; ++r)
            EXPECT_EQ(AlphaAt(font, glyph->x - 1, glyph->y + top + r), 0);
    }
}

TEST_F(GlyphCacheTest, ATallerGlyphEmptiesTheCache) {
    CFontLF* font = Add(20);
    const FontGlyph* dot = font->GetGlyph('.', true);
    ASSERT_NE(dot->x, -1);
    const int32_t cellHeight = font->cache.cellHeight;
    font->GetGlyph('g', true); // deeper than the dot: the cells grow
    EXPECT_GT(font->cache.cellHeight, cellHeight);
    EXPECT_EQ(dot->x, -1);
    EXPECT_EQ(dot->y, -1);
    EXPECT_NE(font->GetGlyph('g', false)->x, -1);
    // Drawn again, the dot is rasterised again into the new cells.
    EXPECT_NE(font->GetGlyph('.', true)->x, -1);
    // Glyphs without ink take no cell; looking up without caching caches nothing.
    EXPECT_EQ(font->GetGlyph(' ', true)->x, -1);
    EXPECT_EQ(font->GetGlyph('k', false)->x, -1);
}

TEST_F(GlyphCacheTest, SlotsAreReusedOldestFirst) {
    CFontLF* font = Add(300); // cells of a few hundred pixels: few slots
    const char* glyphs = "MWQ@%&Bg";
    font->GetGlyph('M', true);
    font->GetGlyph('g', true);
    // Every glyph of the set fits the cells now.
    for (const char* c = glyphs; *c; ++c)
        font->GetGlyph(uint8_t(*c), true);
    const int32_t slots = font->cache.slotCount;
    ASSERT_GE(slots, 2);
    ASSERT_LT(slots, 8) << "the test needs more glyphs than slots";
    int32_t cached = 0;
    for (const char* c = glyphs; *c; ++c)
        cached += font->GetGlyph(uint8_t(*c), false)->x != -1;
    EXPECT_EQ(cached, slots);
    // The newest glyphs hold the slots; the oldest lost theirs.
    EXPECT_NE(font->GetGlyph('g', false)->x, -1);
    EXPECT_EQ(font->GetGlyph('M', false)->x, -1);
    EXPECT_EQ(console.text, "");
}

TEST_F(GlyphCacheTest, AnEmptiedCacheFindsAGlyphInTheCellThatStillHoldsIt) {
    CFontLF* font = Add(300);
    font->GetGlyph('M', true);
    font->GetGlyph('g', true); // the cells reach their size
    const FontGlyph* amp = font->GetGlyph('&', true);
    const int16_t x = amp->x, y = amp->y;
    const std::vector<uint32_t> drawn = Texels(font, *amp);
    // A texel changed behind the cache's back shows whether the glyph is drawn again.
    auto* texels = reinterpret_cast<uint32_t*>(GR_Texture_GetEntry(font->texture)->gpu->pixels);
    const size_t marked =
        size_t(y) * size_t(GR_Texture_GetEntry(font->texture)->gpu->width) + size_t(x);
    const uint32_t kept = texels[marked];
    texels[marked] = 0x12345678;

    font->cache.Rebuild();
    ASSERT_EQ(amp->x, -1);
    font->GetGlyph('&', true);
    EXPECT_EQ(amp->x, x);
    EXPECT_EQ(amp->y, y);
    EXPECT_EQ(texels[marked], 0x12345678u) << "drawn again into a cell that held it";
    texels[marked] = kept;

    // Once other glyphs took every cell, the glyph is drawn again, wherever it lands.
    for (const char* c = "MWQ@%Bg0123456789"; *c; ++c)
        font->GetGlyph(uint8_t(*c), true);
    ASSERT_EQ(amp->x, -1);
    font->cache.Rebuild();
    font->GetGlyph('&', true);
    ASSERT_NE(amp->x, -1);
    EXPECT_EQ(Texels(font, *amp), drawn);
    EXPECT_EQ(console.text, "");
}

} // namespace
