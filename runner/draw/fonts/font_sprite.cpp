// Sprite fonts: one glyph per frame, measured from the frame or the sprite, and a space as wide
// as the widest glyph when the characters have none.
#include "runner/draw/fonts/font_sprite.h"

#include "runner/core/text/utf8.h"
#include "runner/draw/fonts/font.h"
#include "runner/draw/fonts/font_glyphs.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/gfx/pages/texture_page_entry.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// UTF-8 to 16-bit code units.
std::vector<uint16_t> DecodeUnits(const char* text) {
    std::vector<uint16_t> units;
    for (const char* p = text; *p;) {
        uint32_t c = UTF8_GetChar(&p);
        if (c < 0x10000) {
            units.push_back(uint16_t(c));
        } else {
            c -= 0x10000;
            units.push_back(uint16_t(0xD800 | ((c >> 10) & 0x3FF)));
            units.push_back(uint16_t(0xDC00 | (c & 0x3FF)));
        }
    }
    return units;
}

// The left and right edge of a frame's image content: its page entry's crop. A vector sprite's
// shape bounds are not kept, so it measures as wide as the sprite.
void FrameEdges(const CSprite* sprite, int32_t frame, float* left, float* right) {
    const TPE* entry = sprite->kind == SPRITE_KIND_VECTOR ? nullptr : sprite->GetFrameTPE(frame);
    if (!entry) return;
    *left = entry->xOffset;
    *right = float(entry->xOffset + entry->targetWidth);
}

} // namespace

std::string Font_SpriteFrameCharacters(int32_t sprite, int32_t first) {
    std::string text;
    const CSprite* s = Sprite_Get(sprite);
    const int32_t frames = s ? s->frameCount : 0;
    for (int32_t i = 0; i < frames; ++i) {
        char buffer[8];
        char* end = buffer;
        UTF8_PutChar(&end, uint32_t(first + i));
        text.append(buffer, end);
    }
    return text;
}

CFontLF::CFontLF(int32_t sprite, const char* characters, bool proportional, int32_t separation)
    : CFontLF() {
    const CSprite* s = Sprite_Get(sprite);
    if (!s || s->frameCount < 1 || (s->kind == SPRITE_KIND_BITMAP && !s->GetFrameTPE(0))) {
        valid = false;
        return;
    }
    name = strdup(Sprite_GetName(sprite));
    spriteIndex = sprite;
    std::vector<uint16_t> units = DecodeUnits(characters ? characters : "");
    const auto n = int32_t(std::min<size_t>(size_t(s->frameCount), units.size()));
    const bool hasSpace = std::find(units.begin(), units.begin() + n, 32) != units.begin() + n;
    glyphCount = n + (hasSpace ? 0 : 1);
    glyphs = new FontGlyph*[size_t(glyphCount)];
    m_ownsGlyphs = true;
    int32_t widest = 0;
    for (int32_t j = 0; j < glyphCount; ++j) {
        FontGlyph* glyph = FontGlyph_Alloc(0);
        glyph->ch = j < n ? units[size_t(j)] : 32;
        glyph->width = int16_t(j);
        glyph->height = int16_t(s->height);
        float left = 0, right = float(s->width);
        if (j < n && proportional) FrameEdges(s, j, &left, &right);
        glyph->shift = int16_t(int32_t(right - left + float(separation)));
        glyph->offset = int16_t(-left);
        if (glyph->ch != 32) widest = std::max(widest, int32_t(glyph->shift));
        glyphs[j] = glyph;
    }
    if (!hasSpace) glyphs[n]->shift = int16_t(widest);
    lineHeight = s->height;
    FontGlyph_Sort(glyphs, glyphCount);
    first = glyphs[0]->ch;
    last = int32_t(first) + glyphCount;
}
