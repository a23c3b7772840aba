// The draw_text family: split, align, and draw each line in one pass, or in a drop-shadow pass
// and a normal pass for SDF fonts with the shadow on.
#include "runner/draw/text/text_draw.h"

#include "runner/draw/fonts/font.h"
#include "runner/draw/fonts/font_sdf.h"
#include "runner/draw/state/draw_colour.h"
#include "runner/draw/state/draw_corner_colours.h"
#include "runner/draw/text/text_lines.h"
#include "runner/draw/text/text_state.h"

#include <cmath>

namespace {

// Calls draw once per pass with the pass's offset (ox, oy) in font pixels, bracketing each
// pass of an SDF font with its shader.
template <typename DrawPass> void RunPasses(CFontLF* font, DrawPass draw) {
    // The shadow goes first so that the normal pass is drawn over it. With shadow offsets 2 and 3,
    // draw runs as draw(2, 3) and then draw(0, 0); without a shadow pass only the second call
    // happens.
    if (Font_SDFShadowPassNeeded(font, nullptr)) {
        Font_BeginSDF(font, true, nullptr);
        draw(font->effects.dropShadowOffsetX, font->effects.dropShadowOffsetY);
        Font_EndSDF();
    }
    if (font->IsSDF()) Font_BeginSDF(font, false, nullptr);
    draw(0.0f, 0.0f);
    if (font->IsSDF()) Font_EndSDF();
}

// Turns the anchor x into the left edge of one line by the current horizontal alignment. The
// centre case halves in whole pixels, so a width of 15 moves the line by 7 and a whole x stays
// whole.
float LineXf(CFontLF* font, float x, const uint32_t* line) {
    switch (GR_Text_GetHAlign()) {
    case TEXT_CENTRE:
        return x - float(font->TextWidth(line, 0) / 2);
    case TEXT_RIGHT:
        return x - float(font->TextWidth(line, 0));
    default:
        return x;
    }
}

// The start of a transformed text moved back by the vertical alignment: half or all of n
// line advances.
void AlignTransformed(float* x, float* y, float ax, float ay, int32_t n) {
    const int32_t v = GR_Text_GetVAlign();
    // Three lines aligned to the middle move back 1.5 advances, and to the bottom 3.
    const float lines = v == TEXT_MIDDLE ? float(n) * 0.5f : v == TEXT_BOTTOM ? float(n) : 0.0f;
    *x -= ax * lines;
    *y -= ay * lines;
}

// Draws the lines of a transformed text, each through drawLine(line, x, y).
template <typename DrawLine>
void DrawTransformedLines(CFontLF* font, float x, float y, const char* text, int32_t separation,
                          int32_t width, float xscale, float yscale, float angle,
                          DrawLine drawLine) {
    TextLines lines;
    GR_Text_SplitLines(font, text, width, &lines);
    const float theta = angle * 3.1415927f / 180.0f;
    const float s = std::sin(theta), c = std::cos(theta);
    const float step = float(separation < 0 ? font->LineHeight() : separation);
    // One line's advance at right angles to the text: at angle 0 it is (0, yscale * step),
    // straight down, and at 90 degrees (yscale * step, 0), as the text then runs upwards.
    const float ax = s * yscale * step, ay = c * yscale * step;
    AlignTransformed(&x, &y, ax, ay, lines.Count());
    const float X = xscale * font->scaleX, Y = yscale * font->scaleY;
    RunPasses(font, [&](float ox, float oy) {
        // The shadow offset is scaled and turned with the text. An ox of 2 at scale 1 and 90
        // degrees takes 2 from sy and leaves sx alone.
        float sx = x + ox * X * c + oy * Y * s;
        float sy = y - ox * X * s + oy * Y * c;
        for (uint32_t* line : lines.lines) {
            // An empty line draws nothing but still takes its advance below, which keeps blank
            // lines in the text.
            if (*line) {
                const int32_t h = GR_Text_GetHAlign();
                const float w = float(font->TextWidth(line, 0));
                const float offset = h == TEXT_CENTRE  ? -w * xscale * 0.5f
                                     : h == TEXT_RIGHT ? -w * xscale
                                                       : 0.0f;
                // The alignment offset runs along the turned baseline, so centred and
                // right-aligned lines pivot around the anchor.
                drawLine(line, sx + offset * c, sy - offset * s, X, Y);
            }
            sx += ax;
            sy += ay;
        }
    });
}

} // namespace

// Splits the text with the same function as the drawing calls, then measures line by line, so the
// result follows their wrapping.
int32_t GR_Text_Width(const char* text, int32_t width) {
    CFontLF* font = GR_Text_SelectFont();
    TextLines lines;
    GR_Text_SplitLines(font, text, width, &lines);
    int32_t widest = 0;
    for (const uint32_t* line : lines.lines) {
        const int32_t w = font->TextWidth(line, 0);
        if (w > widest) widest = w;
    }
    return widest;
}

int64_t GR_Text_Height(const char* text, int32_t separation, int32_t width) {
    CFontLF* font = GR_Text_SelectFont();
    TextLines lines;
    GR_Text_SplitLines(font, text, width, &lines);
    if (lines.Count() == 0) return 0;
    // The 64-bit step keeps the product below from overflowing: 2147483647 times two gaps is
    // 4294967294.
    const int64_t step = separation < 0 ? font->LineHeight() : separation;
    return font->LineHeight() + step * (lines.Count() - 1);
}

void GR_Text_Draw(float x, float y, const char* text, int32_t separation, int32_t width) {
    CFontLF* font = GR_Text_SelectFont();
    TextLines lines;
    GR_Text_SplitLines(font, text, width, &lines);
    const int32_t lineHeight = font->LineHeight();
    const int64_t step = separation < 0 ? lineHeight : separation;
    const int64_t n = lines.Count();
    // The block is one line height plus n - 1 steps. With line height 20, separation 30 and two
    // lines, bottom alignment raises y by 50 and middle by 10 + 15 = 25.
    if (GR_Text_GetVAlign() == TEXT_MIDDLE)
        y -= float(lineHeight / 2) + float(step * (n - 1) / 2);
    else if (GR_Text_GetVAlign() == TEXT_BOTTOM)
        y -= float(lineHeight) + float(step * (n - 1));
    const uint32_t colour = GR_Draw_GetColour();
    const float alpha = GR_Draw_GetAlpha();
    RunPasses(font, [&](float ox, float oy) {
        float lineY = y + oy;
        for (uint32_t* line : lines.lines) {
            if (*line) font->Draw(LineXf(font, x, line) + ox, lineY, line, colour, alpha);
            lineY += float(step);
        }
    });
}

void GR_Text_DrawColour(float x, float y, const char* text, int32_t separation, int32_t width,
                        const uint32_t colours[4], float alpha) {
    CFontLF* font = GR_Text_SelectFont();
    TextLines lines;
    GR_Text_SplitLines(font, text, width, &lines);
    const int64_t step = separation < 0 ? font->LineHeight() : separation;
    const int64_t n = lines.Count();
    // Here the block counts as n full steps: separation 30 and two lines raise y by 60 for the
    // bottom and 30 for the middle, whatever the line height.
    if (GR_Text_GetVAlign() == TEXT_MIDDLE)
        y -= float(step * n / 2);
    else if (GR_Text_GetVAlign() == TEXT_BOTTOM)
        y -= float(step * n);
    RunPasses(font, [&](float ox, float oy) {
        float lineY = y + oy;
        for (uint32_t* line : lines.lines) {
            if (*line) font->DrawColour(LineXf(font, x, line) + ox, lineY, line, colours, alpha);
            lineY += float(step);
        }
    });
}

void GR_Text_DrawTransformed(float x, float y, const char* text, int32_t separation, int32_t width,
                             float xscale, float yscale, float angle) {
    CFontLF* font = GR_Text_SelectFont();
    const uint32_t colour = GR_Draw_GetColour();
    const float alpha = GR_Draw_GetAlpha();
    // lx and ly arrive aligned, and X and Y already include the font's own scale, so the callback
    // only adds angle, colour and alpha.
    DrawTransformedLines(font, x, y, text, separation, width, xscale, yscale, angle,
                         [&](const uint32_t* line, float lx, float ly, float X, float Y) {
                             font->DrawTransformed(lx, ly, line, X, Y, angle, colour, alpha);
                         });
}

void GR_Text_DrawTransformedColour(float x, float y, const char* text, int32_t separation,
                                   int32_t width, float xscale, float yscale, float angle,
                                   const uint32_t colours[4], float alpha) {
    CFontLF* font = GR_Text_SelectFont();
    // All four corner colours go to each line, so the blend starts afresh on every line.
    DrawTransformedLines(font, x, y, text, separation, width, xscale, yscale, angle,
                         [&](const uint32_t* line, float lx, float ly, float X, float Y) {
                             font->DrawTransformedColour(lx, ly, line, X, Y, angle, colours, alpha);
                         });
}
