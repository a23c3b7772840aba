// Copying a texture rectangle into the bound target by drawing, and which surface formats
// the device can render into.
#pragma once

#include <cstdint>

struct GPUTexture;

// Draws the source rectangle at (x, y) of the destination's whole area; the caller binds the
// destination and turns blending and depth testing off around the call.
void GR_Surface_CopyRegion(GPUTexture* destination, int32_t x, int32_t y, GPUTexture* source,
                           int32_t sourceX, int32_t sourceY, int32_t width, int32_t height);
// Whether textures of the format can be sampled and rendered into.
bool GR_Surface_IsFormatSupported(uint32_t format);
