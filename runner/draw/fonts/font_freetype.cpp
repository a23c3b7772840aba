// FreeType fonts: the library, the face opened from a font file, its glyph records with their
// kerning pairs, and the cache texture the glyphs are rasterised into.
#include "runner/draw/fonts/font_freetype.h"

#include "runner/core/errors/error.h"
#include "runner/core/system/console.h"
#include "runner/draw/fonts/font.h"
#include "runner/draw/fonts/font_glyphs.h"
#include "runner/gfx/textures/gpu_texture.h"
#include "runner/gfx/textures/texture_table.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

// Runs the one FreeType library that all fonts share and turns a font file into a usable CFontLF.
// The constructor reads the file and passes on to CreateFace, which starts the library if needed,
// opens and sizes the face, builds the sorted glyph records and makes an empty cache texture; no
// glyph is rasterised here. A missing file or a face that cannot be opened, sized or mapped leaves
// valid false. The SDF spread belongs to the library and not to a font, so it has to be set again
// whenever a font with another spread is used.
bool g_FontAddAntialias = true;

namespace {

FT_Library g_library = nullptr;
// The 8 stays in force when FreeType cannot report its own value.
int32_t g_defaultSpread = 8;
// Mirrors what the library holds. Font_SetFreeTypeSpread skips FreeType when the values match, so
// the property must not be changed elsewhere.
int32_t g_currentSpread = 8;

} // namespace

bool Font_FreeTypeInit() {
    if (g_library) return true;
    if (const FT_Error error = FT_Init_FreeType(&g_library)) {
        RunnerConsole->Output("Error while initialising FreeType %d\n", int32_t(error));
        // Null again, so that a later call retries instead of taking the library as started.
        g_library = nullptr;
        return false;
    }
    FT_Int spread = 0;
    if (const FT_Error error = FT_Property_Get(g_library, "bsdf", "spread", &spread))
        RunnerConsole->Output("Couldn't get SDF spread value from FreeType %d\n", int32_t(error));
    else
        g_defaultSpread = g_currentSpread = int32_t(spread);
    return true;
}

FT_LibraryRec_* Font_FreeTypeLibrary() {
    return g_library;
}

int32_t Font_DefaultSDFSpread() {
    return g_defaultSpread;
}

bool Font_SetFreeTypeSpread(int32_t spread) {
    if (spread == g_currentSpread) return true;
    if (!g_library) return false;
    FT_Int value = spread;
    // The mirror changes only after FreeType accepts, so a refused spread is tried again next
    // time.
    if (FT_Property_Set(g_library, "bsdf", "spread", &value) != 0) return false;
    g_currentSpread = spread;
    return true;
}

CFontLF::CFontLF(const char* fileName, float pointSize, bool isBold, bool isItalic,
                 int32_t firstChar, int32_t lastChar)
    : CFontLF() {
    name = strdup(fileName ? fileName : "");
    size = pointSize;
    bold = isBold;
    italic = isItalic;
    first = uint32_t(std::max(firstChar, 0));
    // Together with first this bounds kerning only: a request for 32 to 1000 kerns 32 to 255, yet
    // characters past 255 still get records.
    last = std::min(lastChar, 255);
    antialias = g_FontAddAntialias ? 3 : 0;
    fileData = Font_ReadFontFile(name, &fileSize);
    if (!fileData) {
        RunnerConsole->Output("FreeType :: unable to find font file %s\n", name);
        valid = false;
        return;
    }
    valid = CreateFace();
}

bool CFontLF::CreateFace() {
    if (!Font_FreeTypeInit()) return false;
    FT_Face face = nullptr;
    // FreeType reads from fileData for as long as the face lives and makes no copy, so the buffer
    // must outlive the face.
    if (const FT_Error error = FT_New_Memory_Face(g_library, fileData, fileSize, 0, &face)) {
        RunnerConsole->Output("FreeType :: error = %08x(%d) :: Unable to open font file %s\n",
                              uint32_t(error), int32_t(error), GetName());
        return false;
    }
    cache.face = face;
    // The size is in 1/64 points at 96 dpi: 12 points pass as 768 and give 16 pixels. The zero
    // width means the same as the height.
    if (const FT_Error error = FT_Set_Char_Size(face, 0, FT_F26Dot6(size * 64.0f), 96, 96)) {
        RunnerConsole->Output("FreeType :: error = %08x(%d) :: Unable to set font pixel size\n",
                              uint32_t(error), int32_t(error));
        return false;
    }
    if (const FT_Error error = FT_Select_Charmap(face, FT_ENCODING_UNICODE)) {
        RunnerConsole->Output("FreeType :: error = %08x(%d) :: Unable to select unicode font "
                              "character map\n",
                              uint32_t(error), int32_t(error));
        return false;
    }
    const FT_Size_Metrics& metrics = face->size->metrics;
    // Stays in 1/64 pixels, unlike lineHeight below.
    cache.ascender = int32_t(metrics.ascender);

    // Every character of the map, and those in [first, last] for kerning.
    std::vector<FT_ULong> codes;
    std::vector<std::pair<FT_ULong, FT_UInt>> ranged;
    FT_UInt index = 0;
    // FreeType reports the end of the map with a glyph index of 0.
    for (FT_ULong code = FT_Get_First_Char(face, &index); index != 0;
         code = FT_Get_Next_Char(face, code, &index)) {
        codes.push_back(code);
        // A negative last is raised to 0 before the cast, which would otherwise turn it into a
        // huge unsigned bound.
        if (code >= first && code <= FT_ULong(std::max(last, 0))) ranged.emplace_back(code, index);
    }

    std::vector<FontGlyph*> records;
    // Gives the font a space even when its map has none.
    FontGlyph* space = FontGlyph_Alloc(0);
    space->ch = 32;
    if (FT_Load_Char(face, 32, FT_LOAD_DEFAULT) == 0)
        space->shift = int16_t(FT_Pixels(face->glyph->advance.x));
    records.push_back(space);
    const bool kerning = FT_HAS_KERNING(face);
    std::vector<FontKerning> pairs;
    pairs.reserve(128);
    for (FT_ULong code : codes) {
        // Record codes are 16 bits wide, so characters beyond 0xFFFF get no record.
        if (code >= 0x10000) continue;
        pairs.clear();
        const FT_UInt right = FT_Get_Char_Index(face, code);
        if (kerning && code >= first && code <= FT_ULong(std::max(last, 0))) {
            // The record belongs to the right-hand character and each pair names the one before
            // it: for "AV", V's record holds a pair for A. Both sides lie in 0 to 255, so a record
            // has at most 256 pairs.
            for (const auto& [other, left] : ranged) {
                FT_Vector delta{};
                if (FT_Get_Kerning(face, left, right, FT_KERNING_DEFAULT, &delta) == 0 &&
                    delta.x != 0)
                    pairs.push_back({int16_t(other), int16_t(FT_Pixels(delta.x))});
            }
        }
        FontGlyph* glyph = FontGlyph_Alloc(uint32_t(pairs.size()));
        glyph->ch = uint16_t(code);
        glyph->x = glyph->y = -1;
        // When loading fails the record is kept with its measurements at zero.
        if (FT_Load_Glyph(face, right, FT_LOAD_DEFAULT) == 0) {
            const FT_Glyph_Metrics& m = face->glyph->metrics;
            glyph->width = int16_t(FT_Pixels(m.width));
            // Measured from the ascender line down to the glyph's lowest edge: ascender 20, height
            // 10 and bearing 7 give 23 pixels.
            glyph->height = int16_t(FT_Pixels(metrics.ascender + m.height - m.horiBearingY));
            glyph->shift = int16_t(FT_Pixels(face->glyph->advance.x));
            glyph->offset = int16_t(FT_Pixels(m.horiBearingX));
        }
        std::copy(pairs.begin(), pairs.end(), glyph->Pairs());
        records.push_back(glyph);
    }
    glyphCount = int32_t(records.size());
    glyphs = new FontGlyph*[size_t(glyphCount)];
    std::copy(records.begin(), records.end(), glyphs);
    m_ownsGlyphs = true;
    // Must come after the copy, as the cache shares this array. Equal codes keep their order, so
    // the space added first stays ahead of the map's own.
    FontGlyph_Sort(glyphs, glyphCount);
    lineHeight = FT_Pixels(metrics.height);

    int32_t side = 1024;
    const int64_t cellArea =
        int64_t(FT_Pixels(metrics.height) + 4) * int64_t(FT_Pixels(metrics.max_advance) + 4);
    const int64_t wanted = 4 * (int64_t(codes.size()) + 1);
    // Halves the side while more than four cells per character would fit. With 20 by 20 cells and
    // 95 characters, 384 are wanted: 1024 holds 2621 and 512 holds 655, so it ends at 256 with
    // 163.
    while (side > 1 && cellArea > 0 && int64_t(side) * side / cellArea > wanted)
        side /= 2;
    cacheSlots = new GlyphCacheSlot*[size_t(glyphCount)]();
    cache.glyphs = glyphs;
    cache.slotOf = cacheSlots;
    cache.texture = GR_Texture_CreateEmpty(side, side, false, SURFACE_FORMAT_RGBA8UNORM);
    cache.record = GR_Texture_GetEntry(cache.texture);
    if (!cache.record || !cache.record->gpu || !cache.record->gpu->pixels) {
        cache.record = nullptr;
        Error_Report("Couldn't initialise glyph cache due to missing texture");
    } else {
        cache.textureWidth = cache.record->gpu->width;
        cache.textureHeight = cache.record->gpu->height;
        // White with zero alpha, so blending with empty texels does not darken glyph edges.
        std::fill_n(reinterpret_cast<uint32_t*>(cache.record->gpu->pixels),
                    size_t(cache.textureWidth) * size_t(cache.textureHeight), 0x00FFFFFFu);
    }
    cache.cellWidth = cache.cellHeight = -1;
    texture = cache.texture;
    cache.spread = sdfSpread;
    return true;
}
