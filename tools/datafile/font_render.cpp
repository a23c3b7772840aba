// The FreeType renderer behind mkdata's fonts. Glyph rectangles start at the line's top, as
// the runner draws them: the rows above a glyph's bitmap, down from the top, are part of it.
#include "tools/datafile/font_render.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

namespace datafile {

namespace {

constexpr int32_t kColumns = 16;
constexpr int32_t kGap = 2; // drawing samples one texel around each glyph

// FreeType metrics are 26.6 fixed point, 64 units to a pixel. Adding 63 before the shift rounds
// up: 64 gives 1, 65 gives 2.
int32_t CeilPixels(FT_Pos value) {
    return int32_t((value + 63) >> 6);
}

// A glyph's coverage, one byte per pixel with no row padding. `top` counts pixels from the
// baseline up to the first row. The copy is needed because each FT_Load_Char overwrites the face's
// single glyph slot.
struct Bitmap {
    int32_t left = 0, top = 0, width = 0, rows = 0;
    std::vector<uint8_t> coverage;
};

// Owns the library and the face.
struct FreeTypeFace {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // Runs on every early return too. The face goes first, since closing the library also destroys
    // the faces it still holds.
    ~FreeTypeFace() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

bool Fail(std::string& error, const std::string& reason, FT_Error code) {
    error = reason + " (FreeType error " + std::to_string(code) + ")";
    return false;
}

// Stores each pair on its right-hand glyph, keyed by the left character; pairs that come to zero
// whole pixels are left out.
void AddKerning(FT_Face face, std::vector<FontGlyphRecord>& glyphs) {
    if (!FT_HAS_KERNING(face)) return;
    for (FontGlyphRecord& right : glyphs)
        for (uint16_t left = kFontFirstChar; left <= kFontLastChar; ++left) {
            FT_Vector delta{};
            if (FT_Get_Kerning(face, FT_Get_Char_Index(face, left),
                               FT_Get_Char_Index(face, right.ch), FT_KERNING_DEFAULT,
                               &delta) == 0 &&
                (delta.x >> 6) != 0)
                right.kerning.emplace_back(int16_t(left), int16_t(delta.x >> 6));
        }
}

} // namespace

// `font` must come in with no glyphs, as later passes match glyphs[i] to bitmaps[i] from 0. On
// failure it may be left partly filled.
bool FontRender_Face(const std::string& path, int32_t pixels, RenderedFont& font,
                     std::string& error) {
    FreeTypeFace ft;
    if (FT_Error e = FT_Init_FreeType(&ft.library)) return Fail(error, "no FreeType", e);
    if (FT_Error e = FT_New_Face(ft.library, path.c_str(), 0, &ft.face))
        return Fail(error, "not a font file", e);
    if (FT_Error e = FT_Set_Pixel_Sizes(ft.face, 0, FT_UInt(pixels)))
        return Fail(error, "cannot be set to " + std::to_string(pixels) + " pixels", e);
    const FT_Size_Metrics& metrics = ft.face->size->metrics;
    font.faceName = ft.face->family_name ? ft.face->family_name : "";
    font.ascender = CeilPixels(metrics.ascender);
    font.lineHeight = CeilPixels(metrics.height);

    std::vector<Bitmap> bitmaps;
    // Starts at the ascender and moves down for any glyph that rises higher, so no bitmap begins
    // above its rectangle.
    int32_t baseline = font.ascender;
    for (uint16_t ch = kFontFirstChar; ch <= kFontLastChar; ++ch) {
        if (FT_Error e = FT_Load_Char(ft.face, ch, FT_LOAD_RENDER))
            return Fail(error, "cannot render character " + std::to_string(ch), e);
        const FT_GlyphSlot slot = ft.face->glyph;
        const FT_Bitmap& b = slot->bitmap;
        // Blank characters such as the space have no rows, so their pixel mode doesn't matter.
        if (b.rows && b.pixel_mode != FT_PIXEL_MODE_GRAY)
            return Fail(error, "character " + std::to_string(ch) + " is not rendered in grey", 0);
        Bitmap bitmap{slot->bitmap_left, slot->bitmap_top, int32_t(b.width), int32_t(b.rows), {}};
        for (unsigned r = 0; r < b.rows; ++r)
            for (unsigned c = 0; c < b.width; ++c)
                bitmap.coverage.push_back(b.buffer[long(r) * b.pitch + long(c)]);
        if (bitmap.rows) baseline = std::max(baseline, bitmap.top);
        FontGlyphRecord g;
        g.ch = ch;
        // Rounds the advance to the nearest pixel: 95 units give 1, 96 give 2.
        g.shift = int16_t((slot->advance.x + 32) >> 6);
        g.offset = int16_t(slot->bitmap_left);
        font.glyphs.push_back(g);
        bitmaps.push_back(std::move(bitmap));
    }

    // A second pass, because heights depend on the final baseline. With baseline 20, top 14 and 10
    // rows, the height is 16.
    int32_t cellWidth = 1, cellHeight = 1;
    for (size_t i = 0; i < bitmaps.size(); ++i) {
        FontGlyphRecord& g = font.glyphs[i];
        g.width = int16_t(bitmaps[i].width);
        g.height = int16_t(bitmaps[i].rows ? baseline - bitmaps[i].top + bitmaps[i].rows : 0);
        cellWidth = std::max(cellWidth, int32_t(g.width));
        cellHeight = std::max(cellHeight, int32_t(g.height));
    }
    const int32_t count = int32_t(bitmaps.size());
    RgbaImage& image = font.image;
    image.width = kColumns * (cellWidth + kGap) + kGap;
    // Rounds the row count up: 95 glyphs in 16 columns take 6 rows.
    image.height = (count + kColumns - 1) / kColumns * (cellHeight + kGap) + kGap;
    // Transparent texels stay white, so blending at glyph edges brings in no dark fringe.
    image.pixels.assign(size_t(image.width) * size_t(image.height) * 4, 0xFF);
    for (size_t i = 3; i < image.pixels.size(); i += 4)
        image.pixels[i] = 0;
    for (int32_t i = 0; i < count; ++i) {
        FontGlyphRecord& g = font.glyphs[size_t(i)];
        const Bitmap& b = bitmaps[size_t(i)];
        g.x = int16_t(kGap + i % kColumns * (cellWidth + kGap));
        g.y = int16_t(kGap + i / kColumns * (cellHeight + kGap));
        // Skips the empty rows above the bitmap: with y 2, baseline 20 and top 14, drawing starts
        // at row 8.
        const int32_t top = g.y + baseline - b.top;
        for (int32_t r = 0; r < b.rows; ++r)
            for (int32_t c = 0; c < b.width; ++c)
                image.pixels[(size_t(top + r) * size_t(image.width) + size_t(g.x + c)) * 4 + 3] =
                    b.coverage[size_t(r) * size_t(b.width) + size_t(c)];
    }
    AddKerning(ft.face, font.glyphs);
    return true;
}

} // namespace datafile
