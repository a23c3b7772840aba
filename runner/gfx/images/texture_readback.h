// Pixels between GPU textures and CPU memory through staging textures, and depth values of
// depth-stencil textures. Main thread; each call flushes the vertex batch first.
#pragma once

#include <cstdint>

struct GPUTexture;

// The rectangle's pixels in the texture's own layout (width x height x bytes per pixel,
// cleared where it lies outside the texture; the caller's), or null for an empty overlap or
// a texture without device resources.
uint8_t* GR_Texture_ReadPixelsEx(GPUTexture* texture, int32_t x, int32_t y, int32_t width,
                                 int32_t height);
uint8_t* GR_Texture_ReadPixels(GPUTexture* texture, int32_t x, int32_t y, int32_t width,
                               int32_t height);
// Writes the part of the rectangle that lies inside the texture.
void GR_Texture_WritePixels(const void* data, GPUTexture* texture, int32_t x, int32_t y,
                            int32_t width, int32_t height);
// The pixels of the target the frame is drawn into, with its surface format.
uint8_t* GR_ReadRenderTargetPixels(int32_t x, int32_t y, int32_t width, int32_t height,
                                   uint32_t* format);
// width x height depth values of 0..1, rows top first (the caller's), or null for a
// multisampled texture.
float* GR_Texture_ReadDepth(GPUTexture* depth);
// Stores the values (clamped to 0..1) keeping each texel's stencil byte; false below feature
// level 10.1 or for a multisampled texture.
bool GR_Texture_WriteDepth(const float* values, GPUTexture* depth);
