// Test games with fonts: data files built with the writer and loaded through the runner's
// loader, and a console that keeps what the runner wrote.
#pragma once

#include "runner/core/system/console.h"
#include "tools/datafile/data_file_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

struct TextConsole : tagIConsole {
    void Output(const char* format, ...) override;
    std::string text;
};

// A font of fixed metrics: characters ' ' (shift 4), 'a' to 'z' (shift 6, 5 wide), 'W' (shift
// 10), 'i' (shift 3), U+25AF (shift 7); line height 12; 'a' kerned by -2 after 'W' and by
// 1 after 'i'. Glyph rectangles lie in a row of 16-pixel cells.
datafile::FontRecord TestFont_Record(const char* name);
// The same font scaled 1.5 wide and 2 high by its record, as a game's font may be.
datafile::FontRecord TestFont_Scaled(const char* name);
// Adds the font with a texture page holding its glyph image: every glyph rectangle opaque white,
// everything else clear.
void TestFont_AddWithPage(datafile::DataFileWriter& writer, datafile::FontRecord font);
// Loads the writer's file; its console lines go to console.
void FontGame_Load(datafile::DataFileWriter& writer);
// Frees the fonts, the built-in font, the loaded game and its textures.
void FontGame_Unload();

class FontGameTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // Loads a game whose font 0 is TestFont_Record("fnt_test").
    void LoadTestFont();

    TextConsole console;
    tagIConsole* savedRunner = nullptr;
    tagIConsole* savedStartup = nullptr;
};
