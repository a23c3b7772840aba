// The debug font: a 256 by 128 coverage image rendered at build time and its glyph table, one
// cell per character from 32 upward.
#pragma once

#include <cstdint>

constexpr int32_t DEBUG_FONT_WIDTH = 256;
constexpr int32_t DEBUG_FONT_HEIGHT = 128;
constexpr int32_t DEBUG_FONT_FIRST = 32;
constexpr int32_t DEBUG_FONT_GLYPHS = 224; // 32 to 255; codes from 127 have empty cells

// The glyph's place in the image; its width is also the advance.
struct DebugFontGlyph {
    uint8_t x, y, width, height;
};

extern const DebugFontGlyph g_DebugFontGlyphs[DEBUG_FONT_GLYPHS];
extern const uint8_t g_DebugFontAlpha[DEBUG_FONT_WIDTH * DEBUG_FONT_HEIGHT];
