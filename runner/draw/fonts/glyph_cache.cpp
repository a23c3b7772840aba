// The glyph cache: cells of one texture handed out least recently used first; a glyph bigger
// than the cells makes them bigger and empties the cache.
#include "runner/draw/fonts/glyph_cache.h"

#include "runner/core/system/console.h"
#include "runner/draw/fonts/font.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/textures/gpu_texture.h"
#include "runner/gfx/textures/texture_table.h"
#include "runner/gfx/vertex/vertex_batch.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

namespace {

// The colour stays white even where alpha is 0, so filtering across a glyph's edge changes alpha
// only.
constexpr uint32_t kClearTexel = 0x00FFFFFF;

// Sets a rectangle of the CPU copy to white with alpha 0.
void ClearRect(TextureRecord* record, int32_t left, int32_t top, int32_t width, int32_t height) {
    auto* texels = reinterpret_cast<uint32_t*>(record->gpu->pixels);
    // The row length is counted in texels here, while UpdateRect needs it in bytes.
    const int32_t pitch = record->gpu->width;
    for (int32_t y = top; y < top + height; ++y)
        std::fill_n(texels + size_t(y) * size_t(pitch) + size_t(left), size_t(width), kClearTexel);
}

// Uploads a rectangle of the CPU copy, clipped to the texture; nothing before the texture is
// first made on the device (it is made from the whole copy).
void UpdateRect(GPUTexture* texture, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!texture->pixels || !texture->resources || !texture->resources->texture) return;
    const int32_t left = std::max(0, x), top = std::max(0, y);
    const int32_t right = std::min(texture->width, x + width);
    const int32_t bottom = std::min(texture->height, y + height);
    if (right <= left || bottom <= top) return;
    GpuBox box;
    box.left = uint32_t(left);
    box.top = uint32_t(top);
    box.right = uint32_t(right);
    box.bottom = uint32_t(bottom);
    // The source pointer starts at the rectangle's first texel, but the pitch remains that of a
    // whole texture row, so the copy steps over the texels outside the rectangle.
    const uint32_t pitch = uint32_t(texture->width) * 4;
    g_DisplayDevice.context->UpdateSubresource(
        texture->resources->texture, 0, &box,
        texture->pixels + size_t(top) * pitch + size_t(left) * 4, pitch, 0);
}

// The coverage of one bitmap pixel as alpha; -1 for pixel modes that are not copied.
int32_t Coverage(const FT_Bitmap& bitmap, const uint8_t* row, uint32_t x) {
    switch (bitmap.pixel_mode) {
    case FT_PIXEL_MODE_MONO:
        // Eight pixels to a byte, leftmost in the highest bit: x = 10 tests byte 1 with mask 0x20.
        return (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
    case FT_PIXEL_MODE_GRAY:
    case FT_PIXEL_MODE_LCD:
    case FT_PIXEL_MODE_LCD_V:
        return row[x];
    case FT_PIXEL_MODE_GRAY2:
        return ((row[x >> 2] >> (6 - 2 * (x & 3))) & 3) * 63;
    case FT_PIXEL_MODE_GRAY4:
        return ((row[x >> 1] >> (4 - 4 * (x & 1))) & 15) * 7;
    default:
        return -1;
    }
}

} // namespace

// Glyph positions and slotOf are not reset here, which is why Rebuild detaches the glyphs first.
// The cut size of -1 matches no valid cell size, so the next Rebuild with a valid size cuts
// afresh.
void GlyphCache::Clear() {
    cells.clear();
    heldIn.clear();
    head = tail = nullptr;
    slotCount = 0;
    cutWidth = cutHeight = -1;
}

void GlyphCache::Rebuild() {
    // Queued vertices may still refer to the present cells, so they go out before any cell changes
    // hands.
    VertexBuilder_Flush();
    // This must come before the cells are resized or cleared, since slotOf points into that
    // vector.
    for (GlyphCacheSlot& slot : cells) {
        if (slot.glyph < 0) continue;
        glyphs[slot.glyph]->x = -1;
        glyphs[slot.glyph]->y = -1;
        slotOf[slot.glyph] = nullptr;
        slot.glyph = -1;
    }
    head = tail = nullptr;
    slotCount = 0;
    if (cellWidth <= 0 || cellHeight <= 0) {
        Clear();
        return;
    }
    // With the same cut the holds marks survive, and FreeCellHolding can hand a glyph its old
    // texels back. A change of sdf or spread makes those texels useless even at the same size.
    const bool sameCut =
        cellWidth == cutWidth && cellHeight == cutHeight && sdf == cutSdf && spread == cutSpread;
    if (!sameCut) {
        cells.clear();
        heldIn.clear();
        cutWidth = cellWidth;
        cutHeight = cellHeight;
        cutSdf = sdf;
        cutSpread = spread;
        // A texture 256 wide with cells of 20 and a border of 2 has 256 / 24 = 10 columns.
        const int32_t columns = textureWidth / (cellWidth + 2 * borderX);
        const int32_t rows = textureHeight / (cellHeight + 2 * borderY);
        // One cell is made even when none fits; CacheGlyph then finds it outside the texture and
        // reports it.
        cells.resize(size_t(std::max(1, rows * columns)));
        int32_t x = borderX, y = borderY;
        for (GlyphCacheSlot& slot : cells) {
            slot.x = x;
            slot.y = y;
            x += cellWidth + 2 * borderX;
            // In the same example x runs 2, 26, ... 218; the next, 242, is past 256 - 2 - 20 = 234
            // and starts a new row.
            if (x > textureWidth - borderX - cellWidth) {
                x = borderX;
                y += cellHeight + 2 * borderY;
            }
        }
    }
    // The links are remade in cell order, so the last cell is the tail and is handed out first.
    for (GlyphCacheSlot& slot : cells) {
        slot.previous = tail;
        slot.next = nullptr;
        if (tail)
            tail->next = &slot;
        else
            head = &slot;
        tail = &slot;
    }
    slotCount = int32_t(cells.size());
}

GlyphCacheSlot* GlyphCache::FreeCellHolding(int32_t j, bool antialias) {
    if (size_t(j) >= heldIn.size() || heldIn[size_t(j)] < 0) return nullptr;
    GlyphCacheSlot& slot = cells[size_t(heldIn[size_t(j)])];
    // heldIn may be out of date, because another glyph can have been drawn into the cell since;
    // the cell's own holds decides. A cell in use by a glyph is refused too.
    if (slot.holds != j || slot.holdsAntialiased != antialias || slot.glyph >= 0) return nullptr;
    return &slot;
}

void GlyphCache::Touch(GlyphCacheSlot* slot) {
    // Beyond this test the slot has a previous neighbour, so it can be followed without a null
    // check.
    if (slot == head) return;
    slot->previous->next = slot->next;
    if (slot->next)
        slot->next->previous = slot->previous;
    else
        tail = slot->previous;
    slot->previous = nullptr;
    slot->next = head;
    head->previous = slot;
    head = slot;
}

void GlyphCache::CacheGlyph(int32_t j, uint32_t frame, bool antialias) {
    if (!record || !record->gpu || !record->gpu->pixels || !face) return;
    FontGlyph* glyph = glyphs[j];
    // Only the position is restored here: the glyph's width, height, shift and offset were stored
    // when it was drawn.
    if (GlyphCacheSlot* slot = FreeCellHolding(j, antialias)) {
        Touch(slot);
        slot->glyph = j;
        slot->lastFrame = frame;
        slotOf[j] = slot;
        glyph->x = int16_t(slot->x);
        glyph->y = int16_t(slot->y);
        return;
    }
    FT_GlyphSlot ft = face->glyph;
    bool rendered = false;
    const FT_UInt index = FT_Get_Char_Index(face, glyph->ch);
    // With sdf the glyph is rendered twice, first to a bitmap and then to a distance field. A
    // failure at any step leaves rendered false, and the glyph gets a blank cell with its measures
    // unchanged.
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) == 0 &&
        FT_Render_Glyph(ft, antialias ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) == 0)
        rendered = !sdf || FT_Render_Glyph(ft, FT_RENDER_MODE_SDF) == 0;
    const FT_Bitmap empty{};
    const FT_Bitmap& bitmap = rendered ? ft->bitmap : empty;
    // The gap from the ascender line down to the bitmap: ascender 1280 and bearing 900 leave 380,
    // which rounds up to 6 pixels. A glyph rising above the ascender gets 0.
    const int32_t top = rendered ? std::max(0, FT_Pixels(ascender - ft->metrics.horiBearingY)) : 0;
    const int32_t neededWidth = int32_t(bitmap.width);
    const int32_t neededHeight = top + int32_t(bitmap.rows);
    // Cells only grow here, each side on its own. Rebuild does not touch the face, so the rendered
    // bitmap is still valid afterwards.
    if (neededWidth > cellWidth || neededHeight > cellHeight) {
        cellWidth = std::max(cellWidth, neededWidth);
        cellHeight = std::max(cellHeight, neededHeight);
        Rebuild();
    }
    // There is no cell to take, as when an empty glyph arrives while the cell size is still unset.
    if (!tail) return;

    GlyphCacheSlot* slot = tail;
    Touch(slot);
    if (slot->glyph >= 0) {
        // The evicted glyph was cached in this same frame, so queued vertices may still need its
        // texels; they are drawn before the cell is overwritten.
        if (slot->lastFrame == frame) VertexBuilder_Flush();
        glyphs[slot->glyph]->x = -1;
        glyphs[slot->glyph]->y = -1;
        slotOf[slot->glyph] = nullptr;
    }
    slot->glyph = j;
    slot->lastFrame = frame;
    // The mark returns only once new texels are in place, so a failed drawing is not found later
    // by FreeCellHolding.
    slot->holds = -1;
    slotOf[j] = slot;
    glyph->x = int16_t(slot->x);
    glyph->y = int16_t(slot->y);

    const int32_t left = slot->x - borderX, cellTop = slot->y - borderY;
    const int32_t width = cellWidth + 2 * borderX, height = cellHeight + 2 * borderY;
    if (left < 0 || cellTop < 0 || left + width > textureWidth ||
        cellTop + height > textureHeight) {
        RunnerConsole->Output("ERROR: Font cache too small for font glyph - cache size is %dx%d, "
                              "glyph bounds are %d,%d to %d,%d\n",
                              textureWidth, textureHeight, left, cellTop, left + width,
                              cellTop + height);
        glyph->x = -1;
        glyph->y = -1;
        return;
    }
    // The border is cleared as well, so nothing of the previous glyph shows at the edges under
    // filtering.
    ClearRect(record, left, cellTop, width, height);
    if (rendered) {
        glyph->width = int16_t(bitmap.width);
        // The height includes the gap above the bitmap, so the glyph's rectangle starts at the
        // ascender line.
        glyph->height = int16_t(neededHeight);
        glyph->shift = int16_t(FT_Pixels(ft->advance.x));
        glyph->offset = int16_t(FT_Pixels(ft->metrics.horiBearingX));
        auto* texels = reinterpret_cast<uint32_t*>(record->gpu->pixels);
        const int32_t rows = std::min(int32_t(bitmap.rows), cellHeight - top);
        for (int32_t r = 0; r < rows; ++r) {
            // FreeType's pitch is in bytes and may differ from the width, so rows are stepped by
            // it.
            const uint8_t* row = bitmap.buffer + ptrdiff_t(r) * bitmap.pitch;
            uint32_t* out =
                texels + size_t(slot->y + top + r) * size_t(record->gpu->width) + size_t(slot->x);
            for (uint32_t x = 0; x < bitmap.width; ++x) {
                const int32_t alpha = Coverage(bitmap, row, x);
                if (alpha >= 0) out[x] = 0x00FFFFFFu | (uint32_t(alpha) << 24);
            }
        }
        slot->holds = j;
        slot->holdsAntialiased = antialias;
        if (heldIn.size() <= size_t(j)) heldIn.resize(size_t(j) + 1, -1);
        // An index is kept, not a pointer, counted from the start of cells.
        heldIn[size_t(j)] = int32_t(slot - cells.data());
    }
    UpdateRect(record->gpu, left, cellTop, width, height);
}
