// Text items: paragraphs split at line ends, wrapped into lines of whole words inside the frame,
// aligned and justified; drawn line by line with character and word spacing.
#include "runner/draw/text/text_element.h"

#include "runner/draw/fonts/font.h"
#include "runner/draw/fonts/font_draw.h"
#include "runner/draw/fonts/font_sdf.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/draw/state/draw_colour.h"
#include "runner/draw/state/draw_corner_colours.h"
#include "runner/draw/text/text_lines.h"
#include "runner/draw/text/text_state.h"

#include <algorithm>

namespace {

// Lays text out once into positioned lines and draws them later. GR_Text_LayoutTextElement decodes
// the text, cuts it into paragraphs, fills a Builder line by line and moves its buffers into the
// layout before aligning; GR_Text_DrawTextElement then passes each stored line that has text to
// Font_DrawTextElementLine, which places the glyphs. Line pointers lead into the layout's own
// buffer, so that buffer must stay unchanged while the lines are in use. Drawing selects the
// current font again and takes cs anew, so both should be those of the layout for the widths to
// fit.
constexpr uint32_t kSpace = 32;

// A paragraph's text between two line ends.
struct Span {
    size_t start, end;
};

std::vector<Span> Paragraphs(const std::vector<uint32_t>& text) {
    std::vector<Span> spans;
    size_t start = 0, i = 0;
    const size_t n = text.size() - 1; // without the terminating 0
    while (i < n) {
        if (!Text_IsLineEnd(text[i])) {
            ++i;
            continue;
        }
        // Empty spans are kept: two equal line ends between a and b give {0, 1}, {2, 2} and {3,
        // 4}.
        spans.push_back({start, i});
        // Two different line-end characters in a row form one break, two equal ones form two.
        if (i + 1 < n && Text_IsLineEnd(text[i + 1]) && text[i + 1] != text[i]) ++i;
        start = ++i;
    }
    if (start < n) spans.push_back({start, n});
    return spans;
}

// Builds the lines into out (each zero-terminated) and records them with offsets for now.
struct Builder {
    std::vector<uint32_t> out;
    std::vector<size_t> starts;
    std::vector<TextElementLine> lines;

    // Offsets are stored because out may move as it grows. Each Begin needs one End, as starts[i]
    // and lines[i] describe the same line.
    void Begin() { starts.push_back(out.size()); }
    void End(float width, int32_t words, float y) {
        out.push_back(0);
        TextElementLine line;
        line.width = width;
        line.words = words;
        line.y = y;
        lines.push_back(line);
    }
};

} // namespace

void GR_Text_LayoutTextElement(const char* text, float frameWidth, float frameHeight,
                               int32_t alignment, bool wrap, float cs, float ls, float ps,
                               TextElementLayout* layout) {
    CFontLF* font = GR_Text_SelectFont();
    const std::vector<uint32_t> source = UTF32_FromUTF8(text ? text : "");
    const std::vector<Span> paragraphs = Paragraphs(source);
    const float H = float(font->lineHeight);
    const float S = float(font->GetCharShift(kSpace)) * font->scaleX + cs;
    Builder b;
    float running = 0;
    for (const Span& p : paragraphs) {
        if (!wrap) {
            b.Begin();
            b.out.insert(b.out.end(), source.begin() + long(p.start), source.begin() + long(p.end));
            // TextWidth reads up to a 0, so one is added for measuring and removed again; End
            // writes the lasting one.
            b.out.push_back(0);
            const float width = float(font->TextWidth(&b.out[b.starts.back()], int32_t(cs)));
            b.out.pop_back();
            b.End(width, 0, running);
            running += H + ls;
            continue;
        }
        // The words: runs between spaces, after the leading spaces.
        std::vector<Span> words;
        for (size_t i = p.start; i < p.end;) {
            while (i < p.end && source[i] == kSpace)
                ++i;
            const size_t start = i;
            while (i < p.end && source[i] != kSpace)
                ++i;
            if (i > start) words.push_back({start, i});
        }
        // A paragraph that is empty or holds only spaces yields no line, yet takes up the height
        // of one.
        if (words.empty()) {
            running += H + ls + ps;
            continue;
        }
        float lineWidth = 0;
        int32_t lineWords = 0;
        auto wordWidth = [&](const Span& w) {
            return font->TextWidthCount(&source[w.start], int32_t(w.end - w.start), cs);
        };
        for (const Span& w : words) {
            const float ww = wordWidth(w);
            // A word joins the line only if it fits with a space before it: 60 + 5 + 40 exceeds a
            // frame of 100 and starts a new line. A line's first word is placed whatever its
            // width.
            if (lineWords > 0 && lineWidth + S + ww > frameWidth) {
                b.End(lineWidth, lineWords, running);
                running += H + ls;
                lineWords = 0;
            }
            if (lineWords == 0) {
                b.Begin();
                lineWidth = ww;
            } else {
                b.out.push_back(kSpace);
                lineWidth += S + ww;
            }
            b.out.insert(b.out.end(), source.begin() + long(w.start), source.begin() + long(w.end));
            ++lineWords;
            // An overlong word is closed off on its own line. The last word is left open, so the
            // step below has a line to finish and b.lines.back() belongs to this paragraph.
            if (lineWords == 1 && ww > frameWidth && &w != &words.back()) {
                b.End(lineWidth, lineWords, running);
                running += H + ls;
                lineWords = 0;
            }
        }
        if (lineWords > 0) {
            const size_t start = b.starts.back();
            const float width =
                font->TextWidthCount(&b.out[start], int32_t(b.out.size() - start), cs);
            b.End(width, lineWords, running);
            running += H + ls;
        }
        b.lines.back().lastOfParagraph = true;
        running += ps;
    }
    // Unwrapped text adds ps once at the end, to balance the subtraction in the height.
    if (!wrap && !b.lines.empty()) {
        b.lines.back().lastOfParagraph = true;
        running += ps;
    }

    layout->buffer = std::move(b.out);
    layout->lines = std::move(b.lines);
    for (size_t i = 0; i < layout->lines.size(); ++i)
        layout->lines[i].text = &layout->buffer[b.starts[i]];
    // Takes off the gaps after the last line. Two wrapped one-line paragraphs with H 20, ls 2 and
    // ps 5 reach 54, and 54 - 7 = 47 is 20 + 2 + 5 + 20.
    layout->height = running - ls - ps;
    layout->widest = 0;
    for (const TextElementLine& line : layout->lines)
        layout->widest = std::max(layout->widest, line.width);
    // The low byte holds the horizontal mode and the next byte the vertical one: 0x0102 means 1
    // (middle) vertically and 2 (right) horizontally.
    const int32_t vertical = (alignment >> 8) & 0xFF;
    if (wrap && (vertical == 1 || vertical == 2)) {
        const float move = (frameHeight - layout->height) * (vertical == 1 ? 0.5f : 1.0f);
        for (TextElementLine& line : layout->lines)
            line.y += move;
    }
    const int32_t horizontal = alignment & 0xFF;
    for (TextElementLine& line : layout->lines) {
        const float room = (wrap ? frameWidth : layout->widest) - line.width;
        // Justifying shares the room between the gaps: 30 left over with four words gives 10 per
        // space. The last line of a paragraph stays as it is, and unwrapped lines have a word
        // count of 0, so they are never stretched.
        if (horizontal == 2)
            line.xOffset = room;
        else if (horizontal == 1)
            line.xOffset = room * 0.5f;
        else if (horizontal == 3 && !line.lastOfParagraph && line.words > 1)
            line.extraPerSpace = room / float(line.words - 1);
    }
}

void GR_Text_DrawTextElement(float x, float y, const TextElementLayout& layout, float cs,
                             const FontEffectParams* settings, bool baseline) {
    CFontLF* font = GR_Text_SelectFont();
    const FontEffectParams& p = settings ? *settings : font->effects;
    const uint32_t colour = GR_Draw_GetColour();
    const float alpha = GR_Draw_GetAlpha();
    auto pass = [&](float ox, float oy) {
        for (const TextElementLine& line : layout.lines)
            if (*line.text)
                Font_DrawTextElementLine(font, x + line.xOffset + ox, y + line.y + oy, line.text,
                                         colour, alpha, cs, line.extraPerSpace, baseline);
    };
    if (Font_SDFShadowPassNeeded(font, settings)) {
        Font_BeginSDF(font, true, settings);
        pass(p.dropShadowOffsetX, p.dropShadowOffsetY);
        Font_EndSDF();
    }
    if (font->IsSDF()) Font_BeginSDF(font, false, settings);
    pass(0, 0);
    if (font->IsSDF()) Font_EndSDF();
}

void Font_DrawTextElementLine(CFontLF* font, float x, float y, const uint32_t* line,
                              uint32_t colour, float alpha, float cs, float wordSpacing,
                              bool baseline) {
    if (baseline)
        y += float(font->lineHeight - font->ascender - font->ascenderOffset) * font->scaleY;
    if (font->IsSpriteFont()) {
        // The frames' top-left corners sit at the pen positions, whatever the sprite's origin.
        if (const CSprite* sprite = Sprite_Get(font->spriteIndex)) {
            x += float(sprite->xOrigin) * font->scaleX;
            y += float(sprite->yOrigin) * font->scaleY;
        }
        Font_DrawSpriteLine(font, x, y, line, font->scaleX, font->scaleY, 0, nullptr, colour, alpha,
                            cs);
        return;
    }
    FontTexture texture;
    if (!Font_GetTexture(font, &texture)) return;
    const uint32_t word = (colour & 0xFFFFFF) | Font_AlphaBits(alpha);
    // SDF glyphs start further left and up by the spread, which their image carries as a margin
    // around the shape.
    const float t = font->IsSDF() ? float(font->GetSDFSpread()) : 0.0f;
    float pen = x;
    const FontGlyph* previous = nullptr;
    for (const uint32_t* c = line; *c; ++c) {
        const FontGlyph* glyph = font->GetGlyph(*c, true);
        // A character without a glyph still takes cs and clears previous, so no kerning pair
        // reaches across it.
        if (glyph) {
            if (previous && glyph->kerningCount)
                if (const FontKerning* pair = font->GetKerning(previous->ch, glyph))
                    pen += float(pair->amount) * font->scaleX;
            if (Font_GlyphVisible(font, *glyph) &&
                !Font_EmitGlyph(texture, *glyph,
                                (float(glyph->offset) - t) * font->scaleX + pen - 1, y - 1 - t,
                                font->scaleX, font->scaleY, word))
                return;
            pen += float(glyph->shift) * font->scaleX;
        }
        previous = glyph;
        pen += cs;
        // Each space gets the share worked out by the layout, which counted one space per gap
        // between words.
        if (*c == kSpace) pen += wordSpacing;
    }
}
