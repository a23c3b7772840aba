// Drawing one line of a font: a textured quad per visible glyph, each grown by one texel on
// every side, straight into the vertex batch.
#include "runner/draw/fonts/font_draw.h"

#include "runner/draw/fonts/font.h"
#include "runner/draw/state/colour_arith.h"
#include "runner/draw/state/draw_corner_colours.h"
#include "runner/draw/state/draw_depth.h"
#include "runner/gfx/images/colour_convert.h"
#include "runner/gfx/textures/texture_table.h"
#include "runner/gfx/vertex/vertex_batch.h"

#include <algorithm>
#include <cmath>

namespace {

// Turns a zero-terminated line of characters into textured quads in the vertex batch.
// CFontLF::Draw runs its own loop for the plain case, while the transformed and coloured forms
// share Font_DrawGlyphRun; sprite fonts leave for Font_DrawSpriteLine before either. Both loops
// fetch a glyph, apply kerning, emit a quad if the glyph has a rectangle, then advance the pen.
// Emit writes the vertices into memory reserved from the batch, and a refused reservation ends the
// line.
struct TexturedVertex {
    float u, v;
    uint32_t colour;
    float x, y, z;
};

// The quad's corners in the order top-left, top-right, bottom-right, bottom-left.
struct Quad {
    float x[4];
    float y[4];
    uint32_t colour[4];
};

bool Emit(const FontTexture& texture, const FontGlyph& glyph, const Quad& quad) {
    // The reserved memory is filled through TexturedVertex, so the struct's layout has to match
    // VERTEX_FORMAT_TEXTURED.
    auto* v = static_cast<TexturedVertex*>(
        VertexBuilder_ReserveQuads(texture.gpu, VERTEX_FORMAT_TEXTURED, 1));
    if (!v) return false;
    // The rectangle starts one texel before the glyph and ends one after it. With baseX 100, glyph
    // x 10 and width 8, it runs from 109 to 119, ten texels, which matches the width + 2 used for
    // the quad's size.
    const float left = float(glyph.x + texture.baseX - 1) * texture.invWidth;
    const float top = float(glyph.y + texture.baseY - 1) * texture.invHeight;
    const float right = float(glyph.x + texture.baseX - 1 + glyph.width + 2) * texture.invWidth;
    const float bottom = float(glyph.y + texture.baseY - 1 + glyph.height + 2) * texture.invHeight;
    const float u[4] = {left, right, right, left};
    const float t[4] = {top, top, bottom, bottom};
    const float z = Draw_GetDepth();
    // With corner ids on, bits 0 and 16 say which corner a vertex is.
    constexpr uint32_t kCornerIds[4] = {0, 0x1, 0x10000, 0x10001};
    for (int c = 0; c < 4; ++c) {
        uint32_t colour = quad.colour[c];
        // The ids take over the lowest bit of two colour channels, so those bits are cleared
        // first. White, 0xFFFFFFFF, becomes 0xFFFEFFFE at the top-left corner.
        if (g_ShaderCornerIds) colour = (colour & ~0x10001u) | kCornerIds[c];
        v[c] = {u[c], t[c], colour, quad.x[c], quad.y[c], z};
    }
    return true;
}

// A glyph that has a rectangle on the texture.
bool Visible(const CFontLF& font, const FontGlyph& glyph) {
    // A glyph without area, such as a blank one, gets no quad, but the drawing loops still advance
    // the pen by its shift.
    if (glyph.width * glyph.height <= 0) return false;
    // A FreeType glyph counts as having no place on the texture when both coordinates are -1; a -1
    // in just one of them still passes.
    return !font.IsFreeType() || (glyph.x != -1 || glyph.y != -1);
}

// An axis-aligned quad from its top-left corner.
Quad Rectangle(float left, float top, float width, float height, const uint32_t colour[4]) {
    return {{left, left + width, left + width, left},
            {top, top, top + height, top + height},
            {colour[0], colour[1], colour[2], colour[3]}};
}

// The quad of a glyph placed by its top-left corner along the axes r (baseline) and d (down).
Quad Rotated(float x, float y, float rx, float ry, float dx, float dy, float width, float height,
             const uint32_t colour[4]) {
    // The top-right corner lies width steps along r from the start, and both bottom corners add
    // height steps along d. With r (1, 0), d (0, 1) and a 10 by 12 glyph at (5, 5), the corners
    // are (5, 5), (15, 5), (15, 17) and (5, 17).
    const float trx = x + width * rx, tr_y = y + width * ry;
    return {{x, trx, trx + height * dx, x + height * dx},
            {y, tr_y, tr_y + height * dy, y + height * dy},
            {colour[0], colour[1], colour[2], colour[3]}};
}

} // namespace

// The margin is scaled with the glyph, so a width of 8 at xs 2 gives a quad 20 wide. The caller
// must already have moved left and top outwards to allow for it.
bool Font_EmitGlyph(const FontTexture& texture, const FontGlyph& glyph, float left, float top,
                    float xs, float ys, uint32_t colour) {
    const uint32_t colours[4] = {colour, colour, colour, colour};
    return Emit(
        texture, glyph,
        Rectangle(left, top, float(glyph.width + 2) * xs, float(glyph.height + 2) * ys, colours));
}

void Font_GradientCorners(const uint32_t c[4], uint32_t alphaBits, float p, float advance, float w,
                          uint32_t out[4]) {
    // The pen can pass the truncated line width at a scale with a fraction: the blend stays
    // between the two colours.
    const float a = w != 0 ? std::clamp(p / w, 0.0f, 1.0f) : 0;
    // a is the blend at the glyph's left edge and b at its right: p 20 and advance 10 on a width
    // of 100 give 0.2 and 0.3. The next glyph starts at this b, so the gradient runs on without a
    // step. A zero width keeps both at 0, which avoids the division.
    const float b = w != 0 ? std::clamp((p + advance) / w, 0.0f, 1.0f) : 0;
    out[0] = Colour_Blend(c[0], c[1], a) | alphaBits;
    out[1] = Colour_Blend(c[0], c[1], b) | alphaBits;
    // The bottom edge runs from c[3] on the left to c[2] on the right, so the right corner,
    // out[2], takes b.
    out[2] = Colour_Blend(c[3], c[2], b) | alphaBits;
    out[3] = Colour_Blend(c[3], c[2], a) | alphaBits;
}

bool Font_GlyphVisible(const CFontLF* font, const FontGlyph& glyph) {
    return Visible(*font, glyph);
}

uint32_t Font_AlphaBits(float alpha) {
    return Colour_FloatToByte(alpha) << 24;
}

void CFontLF::Draw(float x, float y, const uint32_t* line, uint32_t colour, float alpha) {
    // Sprite fonts have no glyph quads to emit, so they branch off before a texture is looked up.
    if (IsSpriteFont())
        return Font_DrawSpriteLine(this, x, y, line, scaleX, scaleY, 0, nullptr, colour, alpha, 0);
    FontTexture texture;
    if (!Font_GetTexture(this, &texture)) return;
    // The colour's own top byte is dropped and alpha takes its place.
    const uint32_t word = (colour & 0xFFFFFF) | Font_AlphaBits(alpha);
    const uint32_t colours[4] = {word, word, word, word};
    y -= float(ascenderOffset) * scaleY;
    // With SDF on, the quad starts further left and up by the spread.
    const float t = sdf ? float(sdfSpread) : 0.0f;
    float pen = x;
    const FontGlyph* previous = nullptr;
    for (const uint32_t* c = line; *c; ++c) {
        const FontGlyph* glyph = GetGlyph(*c, true);
        // A missing character takes up no width, and clearing previous stops kerning across the
        // gap.
        if (!glyph) {
            previous = nullptr;
            continue;
        }
        // The pairs are stored with the right-hand glyph and looked up by the character before it.
        // The pen has to move before the quad is placed.
        if (previous && glyph->kerningCount)
            if (const FontKerning* pair = GetKerning(previous->ch, glyph))
                pen += float(pair->amount) * scaleX;
        if (Visible(*this, *glyph)) {
            // The margin of 1 is not scaled here, unlike in Font_DrawGlyphRun. With offset 2, no
            // spread, scale 2 and the pen at 50, left is 53 here and 52 there.
            const float left = (float(glyph->offset) - t) * scaleX + pen - 1;
            const float top = y - 1 - t;
            const Quad quad = Rectangle(left, top, float(glyph->width + 2) * scaleX,
                                        float(glyph->height + 2) * scaleY, colours);
            if (!Emit(texture, *glyph, quad)) return;
        }
        pen += float(glyph->shift) * scaleX;
        previous = glyph;
    }
}

void CFontLF::DrawTransformed(float x, float y, const uint32_t* line, float xscale, float yscale,
                              float angle, uint32_t colour, float alpha) {
    if (IsSpriteFont())
        return Font_DrawSpriteLine(this, x, y, line, xscale, yscale, angle, nullptr, colour, alpha,
                                   0);
    // Four equal corners and no gradient width give a flat colour; the run adds the alpha.
    const uint32_t colours[4] = {colour, colour, colour, colour};
    Font_DrawGlyphRun(this, x, y, line, xscale, yscale, angle, colours, nullptr, alpha, false);
}

void CFontLF::DrawColour(float x, float y, const uint32_t* line, const uint32_t colours[4],
                         float alpha) {
    if (IsSpriteFont())
        return Font_DrawSpriteLine(this, x, y, line, scaleX, scaleY, 0, colours, 0, alpha, 0);
    const float width = float(TextWidth(line, 0));
    // Unscaled offsets are requested by this form alone; both transformed forms pass false.
    Font_DrawGlyphRun(this, x, y, line, scaleX, scaleY, 0, colours, &width, alpha, true);
}

void CFontLF::DrawTransformedColour(float x, float y, const uint32_t* line, float xscale,
                                    float yscale, float angle, const uint32_t colours[4],
                                    float alpha) {
    if (IsSpriteFont())
        return Font_DrawSpriteLine(this, x, y, line, xscale, yscale, angle, colours, 0, alpha, 0);
    // The width is measured without xscale. The run measures its pen distance by the font's own
    // scale too, so xscale does not change the blend.
    const float width = float(TextWidth(line, 0));
    Font_DrawGlyphRun(this, x, y, line, xscale, yscale, angle, colours, &width, alpha, false);
}

void Font_DrawGlyphRun(CFontLF* font, float x, float y, const uint32_t* line, float xs, float ys,
                       float angle, const uint32_t colours[4], const float* gradientWidth,
                       float alpha, bool unscaledOffset) {
    FontTexture texture;
    if (!Font_GetTexture(font, &texture)) return;
    const float theta = angle * 3.1415927f / 180.0f;
    const float s = std::sin(theta), c = std::cos(theta);
    // Angles under a thousandth of a degree take the axis-aligned path, the one where
    // unscaledOffset has an effect.
    const bool rotated = std::fabs(angle) >= 0.001f;
    // Screen y grows downwards, so the minus sign makes positive angles turn counter-clockwise. At
    // 90 degrees the baseline points straight up and the glyphs' down axis points right.
    const float rx = c * xs, ry = -s * xs; // along the baseline
    const float dx = s * ys, dy = c * ys;  // downwards
    const float t = font->IsSDF() ? float(font->GetSDFSpread()) : 0.0f;
    const float k = t + 1;
    const uint32_t alphaBits = Font_AlphaBits(alpha);
    float penX = x, penY = y;
    if (rotated) {
        // The ascender shift follows the turned down axis, so the line rotates about (x, y)
        // itself.
        penX -= float(font->ascenderOffset) * dx;
        penY -= float(font->ascenderOffset) * dy;
    } else {
        penY -= float(font->ascenderOffset) * ys;
    }
    float along = 0; // pen distance from the line start, kerning not counted
    const FontGlyph* previous = nullptr;
    for (const uint32_t* ch = line; *ch; ++ch) {
        const FontGlyph* glyph = font->GetGlyph(*ch, true);
        if (!glyph) {
            previous = nullptr;
            continue;
        }
        if (previous && glyph->kerningCount)
            if (const FontKerning* pair = font->GetKerning(previous->ch, glyph)) {
                penX += float(pair->amount) * (rotated ? rx : xs);
                if (rotated) penY += float(pair->amount) * ry;
            }
        // This uses the font's scale rather than xs, to stay in step with the width from
        // TextWidth.
        const float advance = float(glyph->shift) * font->scaleX;
        uint32_t corners[4];
        if (gradientWidth)
            Font_GradientCorners(colours, alphaBits, along, advance, *gradientWidth, corners);
        else
            for (int i = 0; i < 4; ++i)
                corners[i] = (colours[i] & 0xFFFFFF) | alphaBits;
        if (Visible(*font, *glyph)) {
            Quad quad;
            if (rotated) {
                const float left = float(glyph->offset) - k;
                // The quad's corner moves back by k, the spread plus the one-texel margin, along
                // both turned axes.
                quad = Rotated(penX + left * rx - k * dx, penY + left * ry - k * dy, rx, ry, dx, dy,
                               float(glyph->width + 2), float(glyph->height + 2), corners);
            } else {
                // With offset 3, no spread, xs 2 and the pen at 10, the unscaled form gives 12 and
                // the scaled form 14.
                const float left = unscaledOffset ? penX + float(glyph->offset) - t - 1
                                                  : (float(glyph->offset) - 1 - t) * xs + penX;
                quad = Rectangle(left, penY - (t + 1) * ys, float(glyph->width + 2) * xs,
                                 float(glyph->height + 2) * ys, corners);
            }
            if (!Emit(texture, *glyph, quad)) return;
        }
        if (rotated) {
            penX += float(glyph->shift) * rx;
            penY += float(glyph->shift) * ry;
        } else {
            penX += float(glyph->shift) * xs;
        }
        // Glyphs without a quad count as well, so the gradient carries on across spaces.
        along += advance;
        previous = glyph;
    }
}
