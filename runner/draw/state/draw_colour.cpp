// The draw colour and alpha and the default draw colour.
#include "runner/draw/state/draw_colour.h"

#include <algorithm>

namespace {

// Keeps the draw alpha as a byte of its own and again in the top byte of the colour word. The
// colour and alpha setters may be called in either order, since each writes the stored byte into
// the word. Setting the whole word leaves the stored byte alone.
uint32_t g_colour = 0xFF000000;
uint32_t g_alpha = 255;
uint32_t g_defaultColour = 0x000000;

} // namespace

void GR_Draw_SetColour(uint32_t colour) {
    g_colour = (colour & 0x00FFFFFF) | (g_alpha << 24);
}

uint32_t GR_Draw_GetColour() {
    return g_colour;
}

void GR_Draw_SetAlpha(float alpha) {
    // The cast drops the fraction, so 0.5 becomes 127.5 and is stored as 127.
    g_alpha = static_cast<uint32_t>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f);
    g_colour = (g_colour & 0x00FFFFFF) | (g_alpha << 24);
}

uint32_t GR_Draw_GetAlphaByte() {
    return g_alpha;
}

uint32_t GR_Draw_WithAlpha(uint32_t colour) {
    return (colour & 0x00FFFFFF) | (g_alpha << 24);
}

void Draw_SetDefaultColour(uint32_t colour) {
    g_defaultColour = colour;
}

uint32_t Draw_GetDefaultColour() {
    return g_defaultColour;
}

void GR_Draw_SetColourWord(uint32_t colour) {
    g_colour = colour;
}
