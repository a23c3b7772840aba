// The font record: clearing, glyph and kerning look-ups and line widths.
#include "runner/draw/fonts/font.h"

#include "runner/core/memory/memory_manager.h"
#include "runner/debug/debug_overlay.h"
#include "runner/draw/fonts/font_freetype.h"
#include "runner/draw/fonts/font_glyphs.h"
#include "runner/gfx/pages/texture_page_entry.h"
#include "runner/gfx/textures/texture_table.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdlib>

// Manages a font's glyphs, textures and file data, and measures text. Look-ups are binary
// searches, so glyphs must stay sorted by character; widths go through GetCharShift and GetGlyph,
// and thus include the fallback glyph. Clear releases what the font owns and leaves it ready to be
// filled again.
CFontLF::CFontLF() {
    sdfSpread = Font_DefaultSDFSpread();
}

CFontLF::~CFontLF() {
    Clear();
}

void CFontLF::Clear() {
    std::free(name);
    name = nullptr;
    // The face goes before fileData, because FreeType may read a face's memory buffer until
    // FT_Done_Face.
    if (cache.face) FT_Done_Face(cache.face);
    cache.face = nullptr;
    cache.Clear();
    cache.record = nullptr;
    cache.texture = -1;
    MemoryManager::Free(fileData);
    fileData = nullptr;
    fileSize = 0;
    // Records that were not adopted belong to someone else, so just the pointer array is deleted.
    if (m_ownsGlyphs)
        for (int32_t i = 0; i < glyphCount; ++i)
            FontGlyph_Free(glyphs[i]);
    m_ownsGlyphs = false;
    delete[] glyphs;
    glyphs = nullptr;
    glyphCount = 0;
    delete[] cacheSlots;
    cacheSlots = nullptr;
    ReleaseTexture();
    // The texture index lives in the entry, so it is freed before the entry is deleted.
    if (m_ownPageEntry) GR_Texture_Free(m_ownPageEntry->texture);
    delete m_ownPageEntry;
    m_ownPageEntry = nullptr;
    pageEntry = nullptr;
    size = 12;
    ascenderOffset = 0;
    ascender = 0;
    bold = italic = false;
    first = 32;
    last = 128;
    spriteIndex = -1;
    scaleX = scaleY = 1;
    valid = true;
}

void CFontLF::ReleaseTexture() {
    if (texture >= 0) GR_Texture_Free(texture);
    texture = -1;
}

int32_t CFontLF::FindGlyph(uint32_t ch) const {
    int32_t low = 0, high = glyphCount - 1;
    const auto key = uint16_t(ch);
    // Without this test the 16-bit key would alias: 0x10041 would find the glyph of 0x41.
    if (ch > 0xFFFF) return -1;
    while (low <= high) {
        const int32_t middle = (low + high) / 2;
        const uint16_t here = glyphs[middle]->ch;
        if (here == key) return middle;
        if (here < key)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return -1;
}

FontGlyph* CFontLF::GetGlyph(uint32_t ch, bool cacheIt) {
    int32_t j = FindGlyph(ch);
    // The fallback recurses once at most, since a missing FONT_MISSING_GLYPH returns null.
    if (j < 0) return ch != FONT_MISSING_GLYPH ? GetGlyph(FONT_MISSING_GLYPH, cacheIt) : nullptr;
    FontGlyph* glyph = glyphs[j];
    if (cacheIt && IsFreeType() && glyph->width > 0 && glyph->height > 0) {
        const uint32_t frame = DebugOverlay_FrameNumber();
        // A position of (-1, -1) marks a glyph not in the cache. The slot is tested afterwards
        // because it can still be null.
        if (glyph->x == -1 && glyph->y == -1) cache.CacheGlyph(j, frame, antialias != 0);
        if (cacheSlots[j]) cacheSlots[j]->lastFrame = frame;
    }
    return glyph;
}

const FontKerning* CFontLF::GetKerning(uint32_t previous, const FontGlyph* glyph) const {
    const FontKerning* pairs = glyph->Pairs();
    // Pairs must be sorted as signed values: 0x9000 is searched for as -28672 and so comes before
    // the lower characters.
    const auto key = int16_t(previous);
    int32_t low = 0, high = int32_t(glyph->kerningCount) - 1;
    while (low <= high) {
        const int32_t middle = (low + high) / 2;
        if (pairs[middle].other == key) return &pairs[middle];
        if (pairs[middle].other < key)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return nullptr;
}

int32_t CFontLF::GetCharShift(uint32_t ch) {
    const FontGlyph* glyph = GetGlyph(ch, false);
    return glyph ? glyph->shift : 0;
}

int32_t CFontLF::TextWidth(const uint32_t* line, int32_t spacing) {
    int32_t width = 0;
    for (const uint32_t* c = line; *c; ++c) {
        // Truncation accumulates: two shifts of 5 at scale 1.5 give 7, then 14, where
        // TextWidthCount gives 15.
        width = int32_t(float(width) + float(GetCharShift(*c)) * scaleX);
        if (c[1]) width = int32_t(float(width) + float(spacing));
    }
    return width;
}

float CFontLF::TextWidthCount(const uint32_t* text, int32_t n, float spacing) {
    float width = 0;
    for (int32_t i = 0; i < n && text[i]; ++i) {
        width += float(GetCharShift(text[i])) * scaleX;
        // Spacing goes between characters, not after the last one, and is not scaled.
        if (i + 1 < n && text[i + 1]) width += spacing;
    }
    return width;
}

void CFontLF::AdoptGlyphs(FontGlyph* const* records, int32_t count) {
    // Expects a font without glyphs, as the old array is not released. The records change hands,
    // but the caller keeps its own array.
    glyphs = new FontGlyph*[size_t(count)];
    std::copy(records, records + count, glyphs);
    glyphCount = count;
    m_ownsGlyphs = true;
    FontGlyph_Sort(glyphs, glyphCount);
}

void CFontLF::SetOwnPageEntry(const TPE& entry) {
    m_ownPageEntry = new TPE(entry);
    pageEntry = m_ownPageEntry;
}
