// GIF decoding from memory through giflib: the first frame of the file.
#pragma once

#include <cstdint>

// The RGBA pixels of the logical screen (the caller's, freed with ReadGIF_FreePixels), or
// null. The first frame's transparent index gives A = 0; with smoothing, transparent pixels
// take the mean colour of their opaque neighbours. The flag is not read.
uint8_t* ReadGIF(const void* data, uint32_t size, int32_t* width, int32_t* height, bool flag,
                 bool smooth);
// The logical screen size; false when giflib cannot open the data.
bool GIF_GetSize(const void* data, uint32_t size, int32_t* width, int32_t* height);
void ReadGIF_FreePixels(uint8_t* pixels);
