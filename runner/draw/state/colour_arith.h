// Colour arithmetic beside the conversions of the graphics device: bytes to colour words, alpha
// bytes, and the health bar's merge.
#pragma once

#include <cstdint>

uint32_t Colour_FromBytes(int32_t r, int32_t g, int32_t b);
// Alpha byte of a real alpha: truncate(clamp(alpha, 0, 1) × 255).
uint32_t Colour_FloatToByte(float alpha);
// Per channel a × (1 − amount) + b × amount, rounded to nearest even.
uint32_t Colour_Merge(uint32_t a, uint32_t b, float amount);
