// The drawing state's colour: the draw colour word (ARGB, red lowest) with the draw alpha in its
// top byte, the default draw colour that game start and game end restore, and the corner colours
// that texture drawers put on a quad.
#pragma once

#include <cstdint>

// Sets the colour's RGB, keeping the alpha byte of the current draw colour.
void GR_Draw_SetColour(uint32_t colour);
uint32_t GR_Draw_GetColour();
// Alpha byte = truncate(clamp(alpha, 0, 1) × 255); the colour word's top byte follows.
void GR_Draw_SetAlpha(float alpha);
float GR_Draw_GetAlpha();
// The draw alpha byte (0..255).
uint32_t GR_Draw_GetAlphaByte();
// The colour's low 24 bits with the draw alpha byte on top.
uint32_t GR_Draw_WithAlpha(uint32_t colour);
// The default draw colour; the option constant "@@DrawColour" sets it.
void Draw_SetDefaultColour(uint32_t colour);
uint32_t Draw_GetDefaultColour();

// The corner-id switch: corner colours carry the corner's position in their lowest red and blue
// bits.
void GR_Draw_SetCornerId(bool on);
bool GR_Draw_GetCornerId();
// Four colour words for a quad's corners from the colour and alpha (truncated and clamped into
// the top byte); valid until the next call.
const uint32_t* GR_Draw_GetCornerColours(uint32_t colour, float alpha);
