// The drawing state's colour: the draw colour word (ARGB, red lowest) with the draw alpha in its
// top byte (GR_Draw_GetAlpha reads it back), and the default draw colour that game start and game
// end restore.
#pragma once

#include <cstdint>

// Sets the colour's RGB, keeping the alpha byte of the current draw colour.
void GR_Draw_SetColour(uint32_t colour);
uint32_t GR_Draw_GetColour();
// Alpha byte = truncate(clamp(alpha, 0, 1) × 255); the colour word's top byte follows.
void GR_Draw_SetAlpha(float alpha);
// The draw alpha byte (0..255).
uint32_t GR_Draw_GetAlphaByte();
// The colour's low 24 bits with the draw alpha byte on top.
uint32_t GR_Draw_WithAlpha(uint32_t colour);
// The default draw colour; the option constant "@@DrawColour" sets it.
void Draw_SetDefaultColour(uint32_t colour);
uint32_t Draw_GetDefaultColour();
// The colour word as a whole, alpha included.
void GR_Draw_SetColourWord(uint32_t colour);
