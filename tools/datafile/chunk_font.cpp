// The font chunk: one offset per font slot (0 for an empty one), then each font's record and
// its glyphs with their kerning pairs; the page entry lies in the page-entry chunk.
#include "tools/datafile/build_context.h"
#include "tools/datafile/data_file_writer.h"

namespace datafile {

namespace {

// Fonts and glyphs are each reached through a zeroed offset table that is filled as the records
// are appended. The bytecode version is compared with this limit once per chunk, and the result
// selects the record form for every font. Below the limit the size is an integer and four metric
// fields are left out, so later fields sit at earlier places.
constexpr uint8_t kFirstFullVersion = 17;

void WriteFont(BuildContext& ctx, ChunkBuffer& c, const FontRecord& font, bool legacy) {
    c.String(font.name);
    c.String(font.faceName);
    // The integer form drops the fraction: a size of 12.5 is stored as 12.
    if (legacy)
        c.I32(int32_t(font.size));
    else
        c.F32(font.size);
    c.U32(font.bold);
    c.U32(font.italic);
    c.U32(font.range);
    c.U32(font.last);
    c.Offset(PageEntryPlace(ctx, font.pageEntry));
    c.F32(font.scaleX);
    c.F32(font.scaleY);
    if (!legacy) {
        c.I32(font.ascenderOffset);
        c.I32(font.ascender);
        c.I32(font.sdfSpread);
        c.I32(font.lineHeight);
    }
    c.U32(uint32_t(font.glyphs.size()));
    const uint32_t table = c.Size();
    c.Zeros(4 * uint32_t(font.glyphs.size()));
    for (size_t i = 0; i < font.glyphs.size(); ++i) {
        const FontGlyphRecord& g = font.glyphs[i];
        // A glyph takes 16 bytes plus 4 per kerning pair, so one with 3 pairs takes 28 and only
        // the table can locate the next.
        c.SetOffset(table + 4 * uint32_t(i), c.Here());
        c.U16(g.ch);
        for (int16_t field : {g.x, g.y, g.width, g.height, g.shift, g.offset})
            c.U16(uint16_t(field));
        c.U16(uint16_t(g.kerning.size()));
        for (const auto& [other, amount] : g.kerning) {
            c.U16(uint16_t(other));
            c.U16(uint16_t(amount));
        }
    }
}

} // namespace

void Chunk_WriteFONT(BuildContext& ctx) {
    const auto& fonts = ctx.file.Fonts();
    if (fonts.empty()) return;
    const bool legacy = ctx.file.Header().bytecodeVersion < kFirstFullVersion;
    ChunkBuffer& c = ctx.NewChunk(ChunkTag("FONT"));
    c.U32(uint32_t(fonts.size()));
    const uint32_t table = c.Size();
    c.Zeros(4 * uint32_t(fonts.size()));
    for (size_t i = 0; i < fonts.size(); ++i) {
        if (!fonts[i]) continue;
        c.SetOffset(table + 4 * uint32_t(i), c.Here());
        WriteFont(ctx, c, *fonts[i], legacy);
    }
}

} // namespace datafile
