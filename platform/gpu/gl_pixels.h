// Moves pixels between CPU rows in Direct3D's layout (row 0 first, depth-stencil words with
// the stencil in the top byte) and GL textures, whose memory holds row 0 first as well.
#pragma once

#include "platform/gpu/gl_objects.h"

// A box of texels of one mip level; compressed boxes are whole 4 x 4 blocks or reach the
// level's edge.
struct GlPixelBox {
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};

// The stored texels that hold a box of a level's pixels (the box itself unless the texture is
// stored smaller).
GlPixelBox GlPixels_Stored(const GlTexture& texture, uint32_t level, const GlPixelBox& box);
// Writes the box of a GL texture's level from rows `rowPitch` bytes apart; a window's
// framebuffer takes no writes from the CPU. A texture stored smaller keeps one pixel of the
// rows for each stored texel.
void GlPixels_Write(GlTexture& texture, uint32_t level, const GlPixelBox& box, const void* data,
                    uint32_t rowPitch);
// Reads the box of a GL texture's level into rows `rowPitch` bytes apart; false when the
// format cannot be read back. Changes the read framebuffer binding. A texture stored smaller
// gives each stored texel to every pixel it holds.
bool GlPixels_Read(GlTexture& texture, uint32_t level, const GlPixelBox& box, void* data,
                   uint32_t rowPitch);
// Copies a box between rows of the same format.
void GlPixels_CopyRows(const GlFormat& format, const GlPixelBox& box, const uint8_t* source,
                       uint32_t sourcePitch, uint8_t* destination, uint32_t destinationPitch);
