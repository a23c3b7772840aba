// Test games with fonts.
#include "tests/draw/font_test_game.h"

#include "runner/draw/font_table.h"
#include "runner/draw/text_state.h"
#include "tests/support/game_load.h"

#include <cstdarg>
#include <cstdio>

void TextConsole::Output(const char* format, ...) {
    char buffer[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    text += buffer;
}

namespace {

int32_t FillNothing(CodeLinkRecord*) {
    return 0;
}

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
    font.pageEntry = std::array<int16_t, 11>{0, 0, 512, 16, 0, 0, 512, 16, 512, 16, 0};
    int16_t cell = 0;
    font.glyphs.push_back(Glyph(' ', cell++, 0, 0, 4, 0));
    font.glyphs.push_back(Glyph('W', cell++, 9, 10, 10, 0));
    for (uint16_t c = 'a'; c <= 'z'; ++c) {
        datafile::FontGlyphRecord g = c == 'i' ? Glyph(c, cell++, 2, 10, 3, 0)
                                               : Glyph(c, cell++, 5, 10, 6, 0);
        if (c == 'a') g.kerning = {{'W', -2}, {'i', 1}};
        font.glyphs.push_back(g);
    }
    font.glyphs.push_back(Glyph(0x25AF, cell++, 6, 10, 7, 0));
    return font;
}

void FontGame_Load(datafile::DataFileWriter& writer) {
    ASSERT_TRUE(TestGame_Load(writer.Build(), FillNothing));
}

void FontGame_Unload() {
    GR_Text_Shutdown();
    Font_Shutdown();
    TestGame_Unload();
}

void FontGameTest::SetUp() {
    savedRunner = RunnerConsole;
    savedStartup = StartupConsole;
    RunnerConsole = &console;
    StartupConsole = &console;
}

void FontGameTest::TearDown() {
    FontGame_Unload();
    RunnerConsole = savedRunner;
    StartupConsole = savedStartup;
}

void FontGameTest::LoadTestFont() {
    datafile::DataFileWriter writer;
    writer.AddFont(TestFont_Record("fnt_test"));
    FontGame_Load(writer);
}
