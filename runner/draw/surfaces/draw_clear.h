// Clearing the bound render targets: colour, depth and stencil, after the batch is drawn.
#pragma once

#include <cstdint>

void GR_Draw_Clear(uint32_t word);
void GR_Draw_ClearAlpha(uint32_t colour, float alpha);
void GR_Draw_ClearDepth(float depth);
void GR_Draw_ClearStencil(uint32_t value);
void GR_Draw_ClearExt(bool hasColour, uint32_t word, bool hasDepth, float depth, bool hasStencil,
                      uint32_t stencil);
