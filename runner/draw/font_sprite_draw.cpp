// Sprite-font lines: each glyph's frame drawn at its pen position.
#include "runner/draw/font.h"
#include "runner/draw/font_draw.h"

void Font_DrawSpriteLine(CFontLF*, float, float, const uint32_t*, float, float, float,
                         const uint32_t*, uint32_t, float) {}
