// The built-in font: its description, rendered at build time, and the font made from it.
#pragma once

#include <cstdint>

class CFontLF;

struct DefaultFontGlyph {
    int16_t ch, x, y, width, height, shift, offset;
};

// Characters 32 to 127 and their image's coverage (generated).
extern const DefaultFontGlyph g_DefaultFontGlyphs[96];
extern const int32_t g_DefaultFontImageWidth;
extern const int32_t g_DefaultFontImageHeight;
extern const uint8_t g_DefaultFontCoverage[];

// A new font of the built-in description with its texture.
CFontLF* Font_CreateDefault();
