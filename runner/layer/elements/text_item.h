// Text items: a text laid out in its frame and drawn in its own coordinate space (origin at the
// frame's top-left), clipped to the frame through the stencil when it overflows.
#pragma once

#include <cstdint>

void Text_DrawItem(const char* text, int32_t font, uint32_t colour, float alpha, float frameWidth,
                   float frameHeight, int32_t alignment, bool wrap, float charSpacing,
                   float lineSpacing, float paragraphSpacing);
