// The pieces behind CFontLF's line drawing: the texture a font's glyphs lie on, the glyph run
// shared by the scaled, rotated and gradient forms, and sprite-font lines.
#pragma once

#include <cstdint>

class CFontLF;
struct FontGlyph;
struct GPUTexture;

struct FontTexture {
    GPUTexture* gpu = nullptr;
    float invWidth = 1;
    float invHeight = 1;
    int32_t baseX = 0; // the page entry's place on its page
    int32_t baseY = 0;
};

// The page entry's texture, else the font's own; false when it has neither.
bool Font_GetTexture(const CFontLF* font, FontTexture* texture);
// The four vertices of a glyph's quad (grown by one texel) with its top-left corner at (left,
// top); false when the batch cannot take them.
bool Font_EmitGlyph(const FontTexture& texture, const FontGlyph& glyph, float left, float top,
                    float xs, float ys, uint32_t colour);
// A glyph with a rectangle on the texture (a FreeType glyph only once it is cached).
bool Font_GlyphVisible(const CFontLF* font, const FontGlyph& glyph);
// Alpha 0..1 as the colour word's top byte.
uint32_t Font_AlphaBits(float alpha);
// Glyph quads of a line at scales xs and ys, rotated by angle (degrees) about the pen's start.
// With a gradient width the corner colours blend from colours[0..1] (top) and colours[3..2]
// (bottom) along the line; without, colours[0] is used. unscaledOffset places each glyph by its
// offset in pixels rather than scaled.
void Font_DrawGlyphRun(CFontLF* font, float x, float y, const uint32_t* line, float xs, float ys,
                       float angle, const uint32_t colours[4], const float* gradientWidth,
                       float alpha, bool unscaledOffset);
// The corner colours (top-left, top-right, bottom-right, bottom-left) of a glyph of a gradient
// line: p and advance are pen distances from the line start, width the line's width.
void Font_GradientCorners(const uint32_t colours[4], uint32_t alphaBits, float p, float advance,
                          float width, uint32_t out[4]);
// A sprite font's line: each frame but the space's drawn by the sprite drawer at its pen
// position, scaled by xs and ys and turned by angle (degrees) about the line's start, the
// sprite's origin applying as in any sprite drawing. With colours the frames are drawn by the
// general drawer with the line's gradient; without, in one colour. spacing moves the pen after
// every character.
void Font_DrawSpriteLine(CFontLF* font, float x, float y, const uint32_t* line, float xs, float ys,
                         float angle, const uint32_t* colours, uint32_t colour, float alpha,
                         float spacing);
