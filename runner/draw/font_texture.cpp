// The texture a font's glyph rectangles refer to.
#include "runner/draw/font.h"
#include "runner/draw/font_draw.h"
#include "runner/gfx/texture_table.h"

// Fills in the texture handle and inverse size needed to draw a font's glyphs. It returns false,
// leaving the output untouched, when the texture has no record or GPU object.
bool Font_GetTexture(const CFontLF* font, FontTexture* texture) {
    const TextureRecord* record = GR_Texture_GetEntry(font->texture);
    if (!record || !record->gpu) return false;
    texture->gpu = record->gpu;
    texture->invWidth = record->invWidth;
    texture->invHeight = record->invHeight;
    texture->baseX = texture->baseY = 0;
    return true;
}
