// The draw colour (ARGB) and the default draw colour that game start and game end restore.
#pragma once

#include <cstdint>

// Sets the colour's RGB, keeping the alpha byte of the current draw colour.
void GR_Draw_SetColour(uint32_t colour);
uint32_t GR_Draw_GetColour();
// The default draw colour; the option constant "@@DrawColour" sets it.
void Draw_SetDefaultColour(uint32_t colour);
uint32_t Draw_GetDefaultColour();
// The draw alpha (the colour's top byte) as 0 to 1.
float GR_Draw_GetAlpha();
// The colour word as a whole, alpha included.
void GR_Draw_SetColourWord(uint32_t colour);
