// Colour conversions: HSV on a 0 to 255 scale, blends and products of 24-bit BGR colour words
// (R in bits 0-7), and RGB triples stored B, G, R.
#pragma once

#include <cstdint>

struct HSVTriple {
    float h;
    float s;
    float v;
};

struct RGBTriple {
    uint8_t b;
    uint8_t g;
    uint8_t r;
};

void Colour_ToHSV(HSVTriple* out, uint32_t colour);
// Each value clamped to 0..255.
void HSV_Set(HSVTriple* out, float h, float s, float v);
uint32_t HSV_ToColour(const HSVTriple& hsv);
// a at amount 0, b at amount 1.
uint32_t Colour_Blend(uint32_t a, uint32_t b, float amount);
uint32_t Colour_Multiply(uint32_t a, uint32_t b);
void RGBTriple_Set(RGBTriple* out, uint8_t r, uint8_t g, uint8_t b);
uint32_t RGBTriple_ToColour(const RGBTriple& triple);
