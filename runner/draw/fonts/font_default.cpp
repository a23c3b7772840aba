// The built-in font: face "Roboto Mono" in its description, size 11, bold, characters 32 to
// 127, antialiased; its glyph image becomes a texture with a page entry covering it.
#include "runner/draw/fonts/font_default.h"

#include "runner/draw/fonts/font.h"
#include "runner/draw/fonts/font_glyphs.h"
#include "runner/gfx/pages/texture_page_entry.h"
#include "runner/gfx/textures/gpu_texture.h"
#include "runner/gfx/textures/texture_table.h"

#include <algorithm>
#include <cstring>
#include <vector>

// Builds a font from glyph data and an image compiled into the program, so no font file is read.
// The coverage bytes become a texture first, because the page entry needs its id, and the glyph
// records are then copied over. The caller gets a newly allocated font.
CFontLF* Font_CreateDefault() {
    auto* font = new CFontLF();
    font->name = strdup("Roboto Mono");
    font->size = 11;
    font->bold = true;
    font->first = 32;
    font->last = 127;
    font->antialias = 2;
    const size_t texels = size_t(g_DefaultFontImageWidth) * size_t(g_DefaultFontImageHeight);
    std::vector<uint32_t> pixels(texels);
    // Texels are white with coverage as alpha: coverage 0x80 gives 0x80FFFFFF.
    for (size_t i = 0; i < texels; ++i)
        pixels[i] = 0x00FFFFFFu | (uint32_t(g_DefaultFontCoverage[i]) << 24);
    const int32_t id =
        GR_Texture_CreateFromData(g_DefaultFontImageWidth, g_DefaultFontImageHeight, pixels.data(),
                                  uint32_t(texels * 4), SURFACE_FORMAT_RGBA8UNORM);
    // The entry stores 16-bit values, so the image's sides and the texture id must not exceed
    // 32767.
    const auto w = int16_t(g_DefaultFontImageWidth), h = int16_t(g_DefaultFontImageHeight);
    font->SetOwnPageEntry(TPE{0, 0, w, h, 0, 0, w, h, w, h, int16_t(id)});
    std::vector<FontGlyph*> glyphs;
    int32_t tallest = 0;
    for (const DefaultFontGlyph& d : g_DefaultFontGlyphs) {
        FontGlyph* glyph = FontGlyph_Alloc(0);
        *glyph = {uint16_t(d.ch), d.x, d.y, d.width, d.height, d.shift, d.offset, 0};
        tallest = std::max(tallest, int32_t(d.height));
        glyphs.push_back(glyph);
    }
    font->AdoptGlyphs(glyphs.data(), int32_t(glyphs.size()));
    // Lines are spaced by the tallest glyph's height.
    font->lineHeight = tallest;
    return font;
}
