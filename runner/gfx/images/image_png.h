// PNG decoding from memory. The synchronous decode keeps one shared context whose pixels
// stay valid until ReadPNG_FreeDecoder; it is used on the main thread only.
#pragma once

#include <cstdint>

// The RGBA pixels (owned by the shared context), halved by the texture global scale when
// scaling is allowed; null with width and height -1 on failure.
uint8_t* ReadPNGFromMemory(const void* data, uint32_t size, int32_t* width, int32_t* height,
                           bool scaleAllowed);
// Destroys the shared context and its pixels; nothing when there is none.
void ReadPNG_FreeDecoder();
// The image's dimensions from its header; false with -1, -1 when it cannot be read.
bool ReadPNG_GetSize(const void* data, uint32_t size, int32_t* width, int32_t* height);
