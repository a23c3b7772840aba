// The texture a font's glyph rectangles refer to: its page entry's page (asked to load), else
// its own texture.
#include "runner/draw/fonts/font.h"
#include "runner/draw/fonts/font_draw.h"
#include "runner/gfx/pages/texture_page_entry.h"
#include "runner/gfx/textures/texture_table.h"

bool Font_GetTexture(const CFontLF* font, FontTexture* texture) {
    const TextureRecord* record =
        font->pageEntry ? GR_Texture_Get(font->pageEntry->texture, false, false, false, false)
                        : GR_Texture_GetEntry(font->texture);
    if (!record || !record->gpu) return false;
    texture->gpu = record->gpu;
    texture->invWidth = record->invWidth;
    texture->invHeight = record->invHeight;
    texture->baseX = font->pageEntry ? font->pageEntry->x : 0;
    texture->baseY = font->pageEntry ? font->pageEntry->y : 0;
    return true;
}
