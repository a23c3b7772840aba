// Splitting text into lines: at CR and LF, and at spaces when a wrap width is given. A word
// wider than the width is never broken.
#include "runner/draw/text/text_lines.h"

#include "runner/core/system/console.h"
#include "runner/core/text/utf8.h"
#include "runner/draw/fonts/font.h"

#include <string>

namespace {

constexpr uint32_t kCR = 13;
constexpr uint32_t kLF = 10;

// A line end that completes the pair begun by the line end before it.
bool Pairs(uint32_t end, uint32_t previous) {
    return (end == kLF && previous == kCR) || (end == kCR && previous == kLF);
}

// Writes the zeros in place and stores pointers into the same buffer, so no line is copied.
void SplitAtLineEnds(uint32_t* text, TextLines* lines) {
    uint32_t previousEnd = 0;
    for (uint32_t* p = text; *p;) {
        uint32_t* start = p;
        while (*p && !Text_IsLineEnd(*p))
            ++p;
        const uint32_t end = *p;
        // The second half of a CR LF or LF CR pair shows up as an empty line right after the first
        // half, and is not stored. With a CR LF LF b, CR ends "a", the first LF is dropped, the
        // second LF gives an empty line and "b" follows, so there are three lines.
        const bool dropped = p == start && Pairs(end, previousEnd);
        if (!dropped) lines->lines.push_back(start);
        previousEnd = dropped ? 0 : end;
        // At the terminator p stays put and the loop ends. A line end that closes the text
        // therefore adds no empty line after it.
        if (end) *p++ = 0;
    }
}

void ReportUnableToFit(const char* text, int32_t width) {
    StartupConsole->Output("string \"%s\" with width %d - unable to fit\ncallstack - %s\n", text,
                           width, "");
}

void Wrap(CFontLF* font, const char* source, uint32_t* text, int32_t width, TextLines* lines) {
    uint32_t previousEnd = 0;
    for (uint32_t* p = text; *p;) {
        uint32_t* start = p;
        if (Text_IsLineEnd(*p) && Pairs(*p, previousEnd)) {
            previousEnd = 0;
            ++p;
            continue;
        }
        int32_t used = 0;
        // Leading spaces stay in the line and use up its width.
        while (*p == 32 && used < width) {
            used += font->GetCharShift(32);
            ++p;
        }
        while (*p && used < width && !Text_IsLineEnd(*p)) {
            used += font->GetCharShift(*p);
            ++p;
        }
        // The loops stop once the width is reached, so only the last character can overshoot, and
        // it is given back. With advances of 8 and a width of 20, the third character makes 24 and
        // two are kept; a width of 16 stops at exactly two.
        if (used > width && p > start) --p;
        previousEnd = 0;
        if (Text_IsLineEnd(*p)) {
            previousEnd = *p;
            lines->lines.push_back(start);
            *p++ = 0;
            continue;
        }
        // A width of 0 also ends here unless a line end comes first, as neither loop above takes a
        // character.
        if (p == start) {
            // Even the first character is wider than the width: the lines so far are kept.
            ReportUnableToFit(source, width);
            return;
        }
        uint32_t* cut = p;
        // The line stopped inside a word, so the cut goes back to the last space. A space at the
        // start itself does not count, since cutting there would give an empty line; the cut then
        // moves forward to the end of the word.
        if (*p && !IsWhitespaceChar(*p)) {
            uint32_t* space = p - 1;
            while (space > start && *space != 32)
                --space;
            if (space > start) {
                cut = space;
            } else {
                // Zero counts as whitespace, which stops this search at the terminator.
                while (!IsWhitespaceChar(*cut))
                    ++cut;
            }
        }
        // The cut character is consumed, but the terminator is not stepped over, so p stays inside
        // the buffer.
        uint32_t* next = *cut ? cut + 1 : cut;
        // An overlong word may run up to a CR or LF, which is consumed here; remembering it lets
        // the other half of a pair be skipped on the next round.
        if (Text_IsLineEnd(*cut)) previousEnd = *cut;
        uint32_t* end = cut;
        while (end > start && IsWhitespaceChar(end[-1]))
            --end;
        *end = 0;
        *cut = 0;
        lines->lines.push_back(start);
        p = next;
    }
}

} // namespace

bool Text_IsLineEnd(uint32_t ch) {
    return ch == kCR || ch == kLF;
}

std::vector<uint32_t> UTF32_FromUTF8(const char* text) {
    std::vector<uint32_t> out;
    for (const char* p = text; *p;)
        out.push_back(UTF8_GetChar(&p));
    out.push_back(0);
    return out;
}

int32_t UTF32_Length(const uint32_t* text) {
    int32_t n = 0;
    while (text[n])
        ++n;
    return n;
}

// U+00A0 and U+2007 are left out, so Wrap treats them as part of a word.
bool IsWhitespaceChar(uint32_t ch) {
    return ch == 0 || (ch >= 0x09 && ch <= 0x0D) || ch == 0x20 || ch == 0x85 || ch == 0x1680 ||
           ch == 0x180E || (ch >= 0x2000 && ch <= 0x2006) || (ch >= 0x2008 && ch <= 0x200D) ||
           ch == 0x2028 || ch == 0x2029 || ch == 0x205F || ch == 0x3000;
}

void GR_Text_SplitLines(CFontLF* font, const char* text, int32_t width, TextLines* lines) {
    // The old line pointers refer to the buffer replaced next. For the same reason the buffer must
    // not change while the lines are in use, and a copied TextLines still points into the buffer
    // of its source.
    lines->lines.clear();
    lines->buffer = UTF32_FromUTF8(text ? text : "");
    // Only the terminator was decoded: empty or null text has no lines at all.
    if (lines->buffer.size() == 1) return;
    if (width < 0)
        SplitAtLineEnds(lines->buffer.data(), lines);
    else
        Wrap(font, text, lines->buffer.data(), width, lines);
}
