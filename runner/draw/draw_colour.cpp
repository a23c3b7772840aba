// Current and default draw colour.
#include "runner/draw/draw_colour.h"

namespace {

// Holds the current draw colour, alpha in its top byte, and a separate default. With 0x80FFFFFF
// current, GR_Draw_SetColour(0x0000FF) gives 0x800000FF; setting the default leaves the current
// colour alone.
uint32_t g_colour = 0xFF000000;
uint32_t g_defaultColour = 0x000000;

} // namespace

void GR_Draw_SetColour(uint32_t colour) {
    g_colour = (g_colour & 0xFF000000) | (colour & 0x00FFFFFF);
}

uint32_t GR_Draw_GetColour() {
    return g_colour;
}

void Draw_SetDefaultColour(uint32_t colour) {
    g_defaultColour = colour;
}

uint32_t Draw_GetDefaultColour() {
    return g_defaultColour;
}

float GR_Draw_GetAlpha() {
    return float(g_colour >> 24) / 255.0f;
}

void GR_Draw_SetColourWord(uint32_t colour) {
    g_colour = colour;
}
