// Text as UTF-32 lines: decoding, splitting at line ends and wrapping at a width.
#pragma once

#include <cstdint>
#include <vector>

class CFontLF;

// The decoded text, each line end overwritten with 0, and where each line starts.
struct TextLines {
    std::vector<uint32_t> buffer;
    std::vector<uint32_t*> lines;
    int32_t Count() const { return int32_t(lines.size()); }
};

// UTF-8 to zero-terminated UTF-32.
std::vector<uint32_t> UTF32_FromUTF8(const char* text);
// Code units before the terminating 0.
int32_t UTF32_Length(const uint32_t* text);
// U+0000, U+0009-U+000D, U+0020, U+0085, U+1680, U+180E, U+2000-U+2006, U+2008-U+200D, U+2028,
// U+2029, U+205F and U+3000.
bool IsWhitespaceChar(uint32_t ch);
// CR or LF.
bool Text_IsLineEnd(uint32_t ch);
// Splits at CR and LF (a CR LF or LF CR pair ends one line) and, for a width of 0 or more,
// wraps at spaces with the font's unscaled advances.
void GR_Text_SplitLines(CFontLF* font, const char* text, int32_t width, TextLines* lines);
