// Glyph records that a font owns: each record in a block of its own with room for its pairs.
#pragma once

#include <cstdint>

struct FontGlyph;

// A cleared record with room for that many kerning pairs.
FontGlyph* FontGlyph_Alloc(uint32_t kerningCount);
void FontGlyph_Free(FontGlyph* glyph);
// Sorts glyph pointers by character code, ascending.
void FontGlyph_Sort(FontGlyph** glyphs, int32_t count);
