// The debug font's texture and the screen-space debug text and rectangle helpers, drawn through
// the vertex batch in window pixels.
#include "runner/debug/debug_text.h"
#include "runner/debug/debug_font.h"
#include "runner/gfx/textures/gpu_texture.h"
#include "runner/gfx/vertex/textured_vertex.h"
#include "runner/gfx/vertex/vertex_batch.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Draws debug text and rectangles as triangles in the shared vertex batch, with glyphs cut from
// one font texture. The texture has to be created first; text drawing then reserves six vertices
// per character, fills a quad for each visible one and hands back the rest. Outlined text is
// formatted once and goes through the plain text function five times. The width function adds up
// glyph widths without drawing.
constexpr float kTextDepth = 0.7f;
constexpr size_t kFormatBytes = 2048;

GPUTexture* g_fontGpu = nullptr;

// Takes an unsigned char so that bytes above 127 cannot become negative table offsets; callers
// cast before passing text.
const DebugFontGlyph* Glyph(unsigned char c) {
    return c < DEBUG_FONT_FIRST ? nullptr : &g_DebugFontGlyphs[c - DEBUG_FONT_FIRST];
}

// Writes two triangles that share the diagonal from (x1, y1) to (x2, y2); out needs room for six
// vertices.
void Quad(TexturedVertex* out, float x1, float y1, float x2, float y2, float u1, float v1, float u2,
          float v2, uint32_t colour, float z) {
    out[0] = {u1, v1, colour, x1, y1, z};
    out[1] = {u2, v1, colour, x2, y1, z};
    out[2] = {u2, v2, colour, x2, y2, z};
    out[3] = {u2, v2, colour, x2, y2, z};
    out[4] = {u1, v2, colour, x1, y2, z};
    out[5] = {u1, v1, colour, x1, y1, z};
}

} // namespace

void DebugText_CreateFontTexture() {
    // Kept outside the texture table, so the game's texture ids do not move.
    if (g_fontGpu) return;
    constexpr size_t kCount = size_t(DEBUG_FONT_WIDTH) * DEBUG_FONT_HEIGHT;
    std::vector<uint32_t> pixels(kCount);
    // White pixels with the glyph coverage in the top byte, so an alpha of 128 gives 0x80FFFFFF
    // and the vertex colour can tint the text.
    for (size_t i = 0; i < kCount; ++i)
        pixels[i] = 0x00FFFFFFu | uint32_t(g_DebugFontAlpha[i]) << 24;
    GPUTexture* texture =
        GR_GPUTexture_Create(DEBUG_FONT_WIDTH, DEBUG_FONT_HEIGHT, 1, 0, SURFACE_FORMAT_RGBA8UNORM);
    // The pointer is kept only after the pixels are copied; on failure it stays null and a later
    // call tries again.
    if (texture &&
        Graphics::CopySurface(texture, DEBUG_FONT_WIDTH, DEBUG_FONT_HEIGHT, pixels.data(),
                              uint32_t(kCount * 4), SURFACE_FORMAT_RGBA8UNORM))
        g_fontGpu = texture;
}

GPUTexture* DebugText_FontTexture() {
    return g_fontGpu;
}

float DebugText_LineHeight() {
    return float(Glyph('@')->height) + 2.0f;
}

int32_t Debug_DrawText(float x, float y, float sx, float sy, uint32_t colour, const char* text,
                       int32_t n) {
    // A negative n counts as 0, and the terminator ends the text even when n is larger.
    const size_t count = std::min(std::strlen(text), size_t(std::max(n, 0)));
    x = std::trunc(x);
    y = std::trunc(y);
    const float start = x;
    // A long text goes through the batch in pieces of whole quads.
    const size_t most = std::max<size_t>(VertexBuilder_GetMaxVerts() / 6, 1);
    // With room for 600 vertices, 250 characters go out as 100, 100 and 50. The minimum of one
    // character keeps this loop advancing.
    for (size_t first = 0; first < count; first += most) {
        const size_t piece = std::min(most, count - first);
        auto* out = static_cast<TexturedVertex*>(VertexBuilder_Reserve(
            PRIMITIVE_TRIANGLELIST, g_fontGpu, VERTEX_FORMAT_TEXTURED, uint32_t(piece * 6)));
        size_t written = 0;
        for (size_t i = first; i < first + piece; ++i) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            if (c == '\t') {
                // Moves to the next multiple of 64 in window pixels, not counted from the start of
                // the text: 10 becomes 64, 65 becomes 128, and 64 stays.
                x = std::floor((x + 63) / 64) * 64;
                continue;
            }
            const DebugFontGlyph* g = Glyph(c);
            if (!g) continue; // other control characters have no glyph
            const float w = float(g->width) * sx;
            // Spaces and codes from 137 up only advance x.
            if (c != ' ' && c < 137) {
                const float h = float(g->height) * sy;
                Quad(out + written * 6, x, y, x + w, y + h, float(g->x) / DEBUG_FONT_WIDTH,
                     float(g->y) / DEBUG_FONT_HEIGHT, float(g->x + g->width) / DEBUG_FONT_WIDTH,
                     float(g->y + g->height) / DEBUG_FONT_HEIGHT, colour, kTextDepth);
                ++written;
            }
            x += w;
        }
        // Returns the vertices of characters that drew nothing, so the batch holds no unwritten
        // ones.
        VertexBuilder_Unreserve(uint32_t((piece - written) * 6));
    }
    return int32_t(x - start);
}

int32_t Debug_DrawTextOutlined(float x, float y, uint32_t outline, uint32_t colour,
                               const char* format, ...) {
    if (!format) return 0;
    char text[kFormatBytes];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    constexpr int32_t kAll = int32_t(kFormatBytes);
    // The four diagonal copies go first so that the coloured text covers them.
    Debug_DrawText(x - 1, y - 1, 1, 1, outline, text, kAll);
    Debug_DrawText(x + 1, y - 1, 1, 1, outline, text, kAll);
    Debug_DrawText(x - 1, y + 1, 1, 1, outline, text, kAll);
    Debug_DrawText(x + 1, y + 1, 1, 1, outline, text, kAll);
    return Debug_DrawText(x, y, 1, 1, colour, text, kAll) + 2;
}

void Debug_DrawRect(float x, float y, float w, float h, uint32_t colour) {
    auto* out = static_cast<TexturedVertex*>(
        VertexBuilder_Reserve(PRIMITIVE_TRIANGLELIST, nullptr, VERTEX_FORMAT_TEXTURED, 6));
    Quad(out, x, y, x + w, y + h, 0, 0, 0, 0, colour, 0);
}

int32_t Debug_TextWidth(const char* text, int32_t n) {
    int32_t width = 0;
    for (int32_t i = 0; i < n && text[i]; ++i)
        if (const DebugFontGlyph* g = Glyph(static_cast<unsigned char>(text[i]))) width += g->width;
    return width;
}
