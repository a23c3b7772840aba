// Renders the printable ASCII characters of a TrueType face with FreeType into one image (white
// glyphs whose alpha is the antialiased coverage) and the glyph records a font entry holds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/datafile/png_image.h"
#include "tools/datafile/records.h"

namespace datafile {

constexpr uint16_t kFontFirstChar = 32;
constexpr uint16_t kFontLastChar = 126;

struct RenderedFont {
    std::string faceName;                // the face's family name
    RgbaImage image;                     // the glyph rectangles point into it
    std::vector<FontGlyphRecord> glyphs; // 32 to 126, with their kerning pairs
    int32_t ascender = 0;                // pixels above the baseline
    int32_t lineHeight = 0;              // pixels from one baseline to the next
};

// Renders the face at `pixels` pixels per em; false with the reason in `error`.
bool FontRender_Face(const std::string& path, int32_t pixels, RenderedFont& font,
                     std::string& error);

} // namespace datafile
