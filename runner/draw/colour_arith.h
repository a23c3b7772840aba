// Colour arithmetic: bytes to colour words, blends, and hue, saturation and value on a 0..255
// scale.
#pragma once

#include <cstdint>

struct HSVColour {
    float h, s, v;
};

uint32_t Colour_FromBytes(int32_t r, int32_t g, int32_t b);
// Alpha byte of a real alpha: truncate(clamp(alpha, 0, 1) × 255).
uint32_t Colour_FloatToByte(float alpha);
// Each colour byte a × (1 − amount) + b × amount, rounded to nearest even; alpha byte 0.
uint32_t Colour_Blend(uint32_t a, uint32_t b, float amount);
// Per channel as Colour_Blend (the health bar's colour merge).
uint32_t Colour_Merge(uint32_t a, uint32_t b, float amount);
HSVColour Colour_ToHSV(uint32_t colour);
// Each of the three clamped to 0..255.
HSVColour HSV_Set(float h, float s, float v);
uint32_t HSV_ToColour(const HSVColour& hsv);
