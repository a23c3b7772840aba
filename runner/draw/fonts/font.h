// CFontLF: a font's glyph records, sorted by character, with its metrics, its page entry or
// glyph cache, and its signed-distance-field settings and effects.
#pragma once

#include "runner/draw/fonts/glyph_cache.h"

#include <cstdint>

class CImageView;
struct TPE;

// A glyph record, the same 16 bytes in the data file and in memory, followed by its pairs.
#pragma pack(push, 1)
struct FontKerning {
    int16_t other;
    int16_t amount;
};
struct FontGlyph {
    uint16_t ch;
    int16_t x; // -1 for a FreeType glyph that is not cached
    int16_t y;
    int16_t width; // the frame number in a sprite font
    int16_t height;
    int16_t shift;
    int16_t offset;
    uint16_t kerningCount;
    FontKerning* Pairs() { return reinterpret_cast<FontKerning*>(this + 1); }
    const FontKerning* Pairs() const { return reinterpret_cast<const FontKerning*>(this + 1); }
};
#pragma pack(pop)
static_assert(sizeof(FontGlyph) == 16, "a glyph record is 16 bytes");

struct FontEffectParams {
    bool enabled = false;
    float thickness = 0;
    uint32_t coreColour = 0xFFFFFFFF;
    float coreAlpha = 1;
    bool glowEnabled = false;
    float glowStart = 0;
    float glowEnd = 32;
    uint32_t glowColour = 0xFFFFFFFF;
    float glowAlpha = 1;
    bool outlineEnabled = false;
    float outlineDistance = 1;
    uint32_t outlineColour = 0xFFFFFFFF;
    float outlineAlpha = 1;
    bool dropShadowEnabled = false;
    float dropShadowSoftness = 0;
    float dropShadowOffsetX = 0;
    float dropShadowOffsetY = 0;
    uint32_t dropShadowColour = 0xFF000000;
    float dropShadowAlpha = 1;
};

// The character drawn for characters a font has no glyph for.
constexpr uint32_t FONT_MISSING_GLYPH = 0x25AF;

class CFontLF {
  public:
    char* name = nullptr;
    const TPE* pageEntry = nullptr;
    FontGlyph** glyphs = nullptr;
    uint8_t* fileData = nullptr;
    GlyphCache cache;
    GlyphCacheSlot** cacheSlots = nullptr;
    int32_t fileSize = 0;
    float size = 12;
    int32_t ascenderOffset = 0;
    int32_t ascender = 0;
    int32_t sdfSpread = 0;
    FontEffectParams effects;
    int32_t antialias = 0;
    uint32_t first = 32;
    int32_t last = 128;
    int32_t spriteIndex = -1;
    int32_t lineHeight = 0;
    int32_t texture = -1;
    int32_t glyphCount = 0;
    float scaleX = 1;
    float scaleY = 1;
    bool bold = false;
    bool italic = false;
    bool valid = true;
    bool sdf = false;

    // Empty, for a record of the data file.
    CFontLF();
    // A sprite font: frame n is character n of the UTF-8 string.
    CFontLF(int32_t sprite, const char* characters, bool proportional, int32_t separation);
    // A FreeType font opened from a font file.
    CFontLF(const char* fileName, float size, bool bold, bool italic, int32_t first, int32_t last);
    virtual ~CFontLF();
    CFontLF(const CFontLF&) = delete;
    CFontLF& operator=(const CFontLF&) = delete;

    // Fills an empty font from its FONT record at the file offset (version 17 and later);
    // the glyphs and page entry stay in the image. A record outside the image ends the load.
    void LoadFromWad(const CImageView& view, uint32_t offset);
    // The same for the layout before version 17.
    void LoadFromWadLegacy(const CImageView& view, uint32_t offset);
    void Clear();
    bool CreateFace();

    // The index of the character's own glyph, or -1.
    int32_t FindGlyph(uint32_t ch) const;
    // The glyph of the character, else U+25AF's, else null; cached now when asked.
    FontGlyph* GetGlyph(uint32_t ch, bool cache);
    const FontKerning* GetKerning(uint32_t previous, const FontGlyph* glyph) const;
    // The advance of the character after fallback, 0 without a glyph; never caches.
    int32_t GetCharShift(uint32_t ch);
    int32_t LineHeight() const { return int32_t(float(lineHeight) * scaleY); }
    void ReleaseTexture();
    // Takes ownership of glyph records (sorted by the font).
    void AdoptGlyphs(FontGlyph* const* records, int32_t count);
    // Takes a page entry of the font's own, whose texture is freed with the font.
    void SetOwnPageEntry(const TPE& entry);

    // Width of a zero-terminated UTF-32 line, truncated after each step.
    int32_t TextWidth(const uint32_t* line, int32_t spacing);
    // The same summed in floats over n characters.
    float TextWidthCount(const uint32_t* text, int32_t n, float spacing);

    // One zero-terminated UTF-32 line with its top at (x, y).
    void Draw(float x, float y, const uint32_t* line, uint32_t colour, float alpha);
    void DrawColour(float x, float y, const uint32_t* line, const uint32_t colours[4], float alpha);
    void DrawTransformed(float x, float y, const uint32_t* line, float xscale, float yscale,
                         float angle, uint32_t colour, float alpha);
    void DrawTransformedColour(float x, float y, const uint32_t* line, float xscale, float yscale,
                               float angle, const uint32_t colours[4], float alpha);

    void SetSDF(bool on);
    void SetSDFSpread(int32_t spread);

    bool IsBold() const { return bold; }
    bool IsItalic() const { return italic; }
    uint32_t GetFirst() const { return first; }
    int32_t GetLast() const { return last; }
    const char* GetName() const { return name ? name : ""; }
    float GetSize() const { return size; }
    int32_t GetSDFSpread() const { return sdfSpread; }
    bool IsSDF() const { return sdf; }
    bool IsFreeType() const { return cacheSlots != nullptr; }
    bool IsSpriteFont() const { return spriteIndex >= 0; }

  private:
    void LoadGlyphs(const CImageView& view, uint32_t countAt);
    bool m_ownsGlyphs = false;
    TPE* m_ownPageEntry = nullptr;
};
