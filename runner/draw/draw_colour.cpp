// The draw colour and alpha, the default draw colour and the corner colours.
#include "runner/draw/draw_colour.h"

#include <algorithm>
#include <cmath>

namespace {

uint32_t g_colour = 0xFF000000;
uint32_t g_alpha = 255;
uint32_t g_defaultColour = 0x000000;

bool g_cornerId = false;
double g_lastCornerAlpha = 1.0;
uint32_t g_white[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
uint32_t g_whiteIds[4] = {0xFFFEFFFE, 0xFFFEFFFF, 0xFFFFFFFE, 0xFFFFFFFF};
uint32_t g_other[4];

void Quad(uint32_t word, uint32_t out[4]) {
    if (!g_cornerId) {
        out[0] = out[1] = out[2] = out[3] = word;
        return;
    }
    const uint32_t c = word & 0xFFFEFFFE;
    out[0] = c;
    out[1] = c | 0x1;
    out[2] = c | 0x10000;
    out[3] = c | 0x10001;
}

} // namespace

void GR_Draw_SetColour(uint32_t colour) {
    g_colour = (colour & 0x00FFFFFF) | (g_alpha << 24);
}

uint32_t GR_Draw_GetColour() {
    return g_colour;
}

void GR_Draw_SetAlpha(float alpha) {
    g_alpha = static_cast<uint32_t>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f);
    g_colour = (g_colour & 0x00FFFFFF) | (g_alpha << 24);
}

float GR_Draw_GetAlpha() {
    return static_cast<float>(g_alpha) / 255.0f;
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

void GR_Draw_SetCornerId(bool on) {
    g_cornerId = on;
}

bool GR_Draw_GetCornerId() {
    return g_cornerId;
}

const uint32_t* GR_Draw_GetCornerColours(uint32_t colour, float alpha) {
    const double scaled = std::trunc(static_cast<double>(alpha) * 255.0);
    const auto a = static_cast<uint32_t>(std::clamp(std::isnan(scaled) ? 0.0 : scaled, 0.0, 255.0));
    const uint32_t word = (colour & 0x00FFFFFF) | (a << 24);
    if ((colour & 0x00FFFFFF) != 0x00FFFFFF) {
        Quad(word, g_other);
        return g_other;
    }
    if (std::fabs(static_cast<double>(alpha) - g_lastCornerAlpha) > 0.0001) {
        const bool saved = g_cornerId;
        g_cornerId = false;
        Quad(word, g_white);
        g_cornerId = true;
        Quad(word, g_whiteIds);
        g_cornerId = saved;
        g_lastCornerAlpha = alpha;
    }
    return g_cornerId ? g_whiteIds : g_white;
}
