// Test games with fonts.
#include "tests/draw/font_test_game.h"

#include "runner/draw/fonts/font_table.h"
#include "runner/draw/text/text_state.h"
#include "runner/gfx/pages/texture_load_manager.h"
#include "runner/gfx/textures/texture_table.h"
#include "runner/run/loader/loader_state.h"
#include "tests/support/game_load.h"

#include <cstdarg>
#include <cstdio>

// Builds fonts with known metrics, loads them as a small game and collects what the runner prints,
// so that tests can compare exact numbers. TestFont_Record makes the record, TestFont_AddWithPage
// paints its glyphs on a page and hands both to the writer, and FontGame_Load builds and loads the
// file. The fixture points both console pointers at one TextConsole for the length of a test and
// restores them after unloading. Output appends to the collected text, cutting a single message at
// 4095 characters.
void TextConsole::Output(const char* format, ...) {
    char buffer[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    text += buffer;
}

namespace {

// Cell n starts at x = 1 + 16n, one pixel in from its left edge, so the widest glyph here, 9
// pixels, leaves a gap before the next.
datafile::FontGlyphRecord Glyph(uint16_t ch, int16_t cell, int16_t width, int16_t height,
                                int16_t shift, int16_t offset) {
    datafile::FontGlyphRecord g;
    g.ch = ch;
    g.x = int16_t(1 + cell * 16);
    g.y = 1;
    g.width = width;
    g.height = height;
    g.shift = shift;
    g.offset = offset;
    return g;
}

} // namespace

datafile::FontRecord TestFont_Record(const char* name) {
    datafile::FontRecord font;
    font.name = name;
    font.faceName = "Test Face";
    font.size = 10;
    font.range = 32;
    font.last = 0x25AF;
    font.lineHeight = 12;
    int16_t cell = 0;
    // The space has no pixels, just a shift of 4. Glyphs are added in ascending character order,
    // and tests that shorten the list count on this order.
    font.glyphs.push_back(Glyph(' ', cell++, 0, 0, 4, 0));
    font.glyphs.push_back(Glyph('W', cell++, 9, 10, 10, 0));
    for (uint16_t c = 'a'; c <= 'z'; ++c) {
        datafile::FontGlyphRecord g =
            c == 'i' ? Glyph(c, cell++, 2, 10, 3, 0) : Glyph(c, cell++, 5, 10, 6, 0);
        if (c == 'a') g.kerning = {{'W', -2}, {'i', 1}};
        font.glyphs.push_back(g);
    }
    font.glyphs.push_back(Glyph(0x25AF, cell++, 6, 10, 7, 0));
    return font;
}

datafile::FontRecord TestFont_Scaled(const char* name) {
    datafile::FontRecord font = TestFont_Record(name);
    font.scaleX = 1.5f;
    font.scaleY = 2;
    return font;
}

// Takes the record by value, since the page entry is written into it. The page comes first, then
// the entry that names the page, then the font that names the entry.
void TestFont_AddWithPage(datafile::DataFileWriter& writer, datafile::FontRecord font) {
    // Wide enough for the 29 cells: the last starts at 1 + 28 × 16 = 449.
    constexpr uint32_t width = 512, height = 16;
    std::vector<uint8_t> image;
    // Writes the four header words lowest byte first, so 512 becomes 00 02 00 00. The pixels
    // follow after these 16 bytes.
    for (uint32_t word : {0x20574152u, width, height, 0u})
        for (int i = 0; i < 4; ++i)
            image.push_back(uint8_t(word >> (8 * i)));
    std::vector<uint8_t> pixels(size_t(width) * height * 4, 0);
    for (const datafile::FontGlyphRecord& g : font.glyphs)
        for (int32_t y = g.y; y < g.y + g.height; ++y)
            for (int32_t x = g.x; x < g.x + g.width; ++x)
                for (int i = 0; i < 4; ++i)
                    pixels[(size_t(y) * width + size_t(x)) * 4 + size_t(i)] = 255;
    image.insert(image.end(), pixels.begin(), pixels.end());
    datafile::TexturePageRecord page;
    page.width = width;
    page.height = height;
    page.image = std::move(image);
    const auto pageIndex = int16_t(writer.AddTexturePage(page));
    datafile::PageEntryRecord entry;
    // The entry covers the whole page, so glyph rectangles and page pixels share the same
    // coordinates.
    entry.width = entry.targetWidth = entry.frameWidth = int16_t(width);
    entry.height = entry.targetHeight = entry.frameHeight = int16_t(height);
    entry.page = pageIndex;
    font.pageEntry = int32_t(writer.AddPageEntry(entry));
    writer.AddFont(std::move(font));
}

void FontGame_Load(datafile::DataFileWriter& writer) {
    ASSERT_TRUE(TestGame_Load(writer.Build(), TestGame_FillWithoutCode));
}

// Has to stand repeated calls: a test may unload between loads, and TearDown unloads again.
void FontGame_Unload() {
    GR_Text_Shutdown();
    Font_Shutdown();
    // Page textures may read the image until they are freed.
    GR_Texture_FreeAll();
    TestGame_Unload();
    Loader_ForgetImage();
}

void FontGameTest::SetUp() {
    TextureLoadManager_Create();
    g_TextureLoadManager->async = 0;
    savedRunner = RunnerConsole;
    savedStartup = StartupConsole;
    RunnerConsole = &console;
    StartupConsole = &console;
}

void FontGameTest::TearDown() {
    // Unloads while the consoles still point at the fixture, then puts the old ones back before
    // its console goes away.
    FontGame_Unload();
    RunnerConsole = savedRunner;
    StartupConsole = savedStartup;
    delete g_TextureLoadManager;
    g_TextureLoadManager = nullptr;
}

void FontGameTest::LoadTestFont() {
    datafile::DataFileWriter writer;
    TestFont_AddWithPage(writer, TestFont_Record("fnt_test"));
    FontGame_Load(writer);
}
