// A font record of the FONT chunk: both layouts. Glyphs and the page entry are used in place.
#include "runner/draw/fonts/font.h"

#include "runner/gfx/pages/texture_page_entry.h"
#include "runner/run/loader/image_view.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Fields 12 to 36, shared by both layouts.
struct CommonFields {
    bool bold;
    bool italic;
    // The low 16 bits hold the first character and the top byte holds antialias plus one, with 0
    // for "not given"; both loaders ignore bits 16 to 23.
    uint32_t range;
    uint32_t last;
    uint32_t pageEntry;
    float scaleX;
    float scaleY;
};

// The offset is 64-bit so that adding a field's distance cannot wrap. Fields 4 and 8 stay with the
// callers, as the size at 8 is a float in one layout and an integer in the other.
CommonFields ReadCommon(const CImageView& view, uint64_t at) {
    return {view.U32(at + 12) != 0, view.U32(at + 16) != 0, view.U32(at + 20), view.U32(at + 24),
            view.U32(at + 28),      view.F32(at + 32),      view.F32(at + 36)};
}

} // namespace

// Expects lineHeight to be set already: 0 asks for the tallest glyph's height. The count at
// countAt is followed by that many 32-bit file offsets, one per glyph.
void CFontLF::LoadGlyphs(const CImageView& view, uint32_t countAt) {
    const uint32_t count = view.U32(countAt);
    // The table is checked before count sizes the allocation.
    view.NeedTable(uint64_t(countAt) + 4, count, 4, "a font's glyph table");
    glyphs = new FontGlyph*[count];
    glyphCount = int32_t(count);
    int32_t tallest = 0;
    for (uint32_t i = 0; i < count; ++i) {
        // With countAt 56, the entry for i = 2 is read at 56 + 4 + 8 = 68.
        const uint32_t at = view.U32(uint64_t(countAt) + 4 + 4 * uint64_t(i));
        view.NeedTable(at, 1, sizeof(FontGlyph), "a font glyph");
        const auto* glyph = reinterpret_cast<const FontGlyph*>(view.At(at));
        // The kerning count lies inside the glyph, so the fixed part has to be checked before this
        // second check can read it.
        view.NeedTable(uint64_t(at) + sizeof(FontGlyph), glyph->kerningCount, sizeof(FontKerning),
                       "a font glyph's kerning pairs");
        // The pointer leads into the file image, so the image must outlive the font and the glyph
        // must not be deleted on its own.
        glyphs[i] = const_cast<FontGlyph*>(glyph);
        if (glyph->height > tallest) tallest = glyph->height;
    }
    // Heights 10, 14 and 12 give 14; a font without glyphs keeps 0.
    if (lineHeight == 0) lineHeight = tallest;
}

void CFontLF::LoadFromWad(const CImageView& view, uint32_t offset) {
    const uint64_t at = offset;
    const char* face = view.Text(view.U32(at + 4), "a font's face name");
    name = strdup(face ? face : "");
    // The size may be stored negative: -12 becomes 12.
    size = std::fabs(view.F32(at + 8));
    const CommonFields common = ReadCommon(view, at);
    bold = common.bold;
    italic = common.italic;
    first = common.range & 0xFFFF;
    // A range of 0x02000020 gives first 32 and antialias 1; a zero top byte leaves antialias as it
    // was.
    if (common.range >> 24) antialias = int32_t(common.range >> 24) - 1;
    last = int32_t(common.last);
    pageEntry = Wad_PageEntry(common.pageEntry, "FONT");
    scaleX = common.scaleX;
    scaleY = common.scaleY;
    ascenderOffset = view.I32(at + 40);
    ascender = view.I32(at + 44);
    sdfSpread = view.I32(at + 48);
    sdf = sdfSpread > 0;
    lineHeight = view.I32(at + 52);
    LoadGlyphs(view, offset + 56);
}

// This layout has no ascender, spread or line height fields, so the glyph count already follows at
// 40 and the line height comes from the glyphs.
void CFontLF::LoadFromWadLegacy(const CImageView& view, uint32_t offset) {
    const uint64_t at = offset;
    const char* face = view.Text(view.U32(at + 4), "a font's face name");
    name = strdup(face ? face : "");
    size = float(view.I32(at + 8));
    const CommonFields common = ReadCommon(view, at);
    bold = common.bold;
    italic = common.italic;
    first = common.range & 0xFFFF;
    if (common.range >> 24) antialias = int32_t(common.range >> 24) - 1;
    last = int32_t(common.last);
    pageEntry = Wad_PageEntry(common.pageEntry, "FONT");
    scaleX = common.scaleX;
    scaleY = common.scaleY;
    lineHeight = 0;
    LoadGlyphs(view, offset + 40);
}
