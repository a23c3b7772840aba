// The glyph cache of a FreeType font: one texture cut into equal cells, handed out to glyphs
// from least to most recently used.
#pragma once

#include <cstdint>

struct FontGlyph;
struct TextureRecord;
struct FT_FaceRec_;

struct GlyphCacheSlot {
    GlyphCacheSlot* next = nullptr;
    GlyphCacheSlot* previous = nullptr;
    int32_t glyph = -1; // index into the font's glyph array; -1 free
    int32_t x = 0;      // top-left inside the border
    int32_t y = 0;
    uint32_t lastFrame = 0;
};

struct GlyphCache {
    GlyphCacheSlot* head = nullptr; // most recently taken
    GlyphCacheSlot* tail = nullptr;
    TextureRecord* record = nullptr;
    FT_FaceRec_* face = nullptr;
    int32_t texture = -1;
    int32_t slotCount = 0;
    int32_t cellWidth = -1;
    int32_t cellHeight = -1;
    int32_t textureWidth = 0;
    int32_t textureHeight = 0;
    int32_t borderX = 2;
    int32_t borderY = 2;
    bool sdf = false;
    int32_t spread = 0;
    // The font's arrays, so that a reused slot can take its glyph back out of the cache.
    FontGlyph** glyphs = nullptr;
    GlyphCacheSlot** slotOf = nullptr;
    int32_t ascender = 0; // the size's ascender, 26.6

    // Empties the cache and cuts the texture into cells of the current size.
    void Rebuild();
    // Rasterises glyph j into the least recently used cell; stamps the slot with the frame.
    void CacheGlyph(int32_t j, uint32_t frame, bool antialias);
    // Frees every slot.
    void Clear();
};

// 26.6 to pixels, rounding up.
inline int32_t FT_Pixels(long value) {
    return int32_t((value + 63) >> 6);
}
