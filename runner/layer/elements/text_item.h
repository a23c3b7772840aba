// Text items: a text laid out in its frame and drawn in its own coordinate space (origin at the
// frame's top-left), clipped to the frame through the stencil when it overflows.
#pragma once

#include <cstdint>

struct FontEffectParams;

// The effects replace the font's own (null keeps them); a sequence's text track sets fromTrack,
// which puts the lines on the font's baseline.
void Text_DrawItem(const char* text, int32_t font, uint32_t colour, float alpha, float frameWidth,
                   float frameHeight, int32_t alignment, bool wrap, float charSpacing,
                   float lineSpacing, float paragraphSpacing, const FontEffectParams* effects,
                   bool fromTrack);
