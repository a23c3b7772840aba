// The glyph cache of a FreeType font: one texture cut into equal cells, handed out to glyphs
// from least to most recently used. A cell keeps the texels of the last glyph drawn into it
// while the cells keep their size, so a glyph cached again finds them without being drawn.
#pragma once

#include <cstdint>
#include <vector>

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
    int32_t holds = -1; // the glyph whose texels the cell holds, cached or not
    bool holdsAntialiased = false;
};

struct GlyphCache {
    GlyphCacheSlot* head = nullptr; // most recently taken
    GlyphCacheSlot* tail = nullptr;
    std::vector<GlyphCacheSlot> cells;
    std::vector<int32_t> heldIn; // per glyph, the cell that last held it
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

    // Empties the cache and cuts the texture into cells of the current size; cells of the size
    // and kind they had keep their texels.
    void Rebuild();
    // Rasterises glyph j into the least recently used cell; stamps the slot with the frame.
    void CacheGlyph(int32_t j, uint32_t frame, bool antialias);
    // Frees every slot and forgets what the cells hold.
    void Clear();

  private:
    // The free cell that holds glyph j drawn the same way, else null.
    GlyphCacheSlot* FreeCellHolding(int32_t j, bool antialias);
    // Moves a slot to the front of the list.
    void Touch(GlyphCacheSlot* slot);

    // The size and kind the cells were cut for.
    int32_t cutWidth = -1;
    int32_t cutHeight = -1;
    bool cutSdf = false;
    int32_t cutSpread = 0;
};

// 26.6 to pixels, rounding up.
inline int32_t FT_Pixels(long value) {
    return int32_t((value + 63) >> 6);
}
