// Owned glyph records.
#include "runner/draw/fonts/font_glyphs.h"

#include "runner/draw/fonts/font.h"

#include <algorithm>
#include <cstdlib>

// Makes, frees and sorts glyph records; each is one zeroed block that includes the room for its
// kerning pairs, so a single free releases both.
FontGlyph* FontGlyph_Alloc(uint32_t kerningCount) {
    const size_t bytes = sizeof(FontGlyph) + size_t(kerningCount) * sizeof(FontKerning);
    auto* glyph = static_cast<FontGlyph*>(std::calloc(1, bytes));
    glyph->kerningCount = uint16_t(kerningCount);
    return glyph;
}

void FontGlyph_Free(FontGlyph* glyph) {
    std::free(glyph);
}

void FontGlyph_Sort(FontGlyph** glyphs, int32_t count) {
    // Stable, so records with equal codes keep their order.
    std::stable_sort(glyphs, glyphs + count,
                     [](const FontGlyph* a, const FontGlyph* b) { return a->ch < b->ch; });
}
