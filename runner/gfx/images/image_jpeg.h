// JPEG decoding from memory through libjpeg.
#pragma once

#include <cstdint>

// The RGBA pixels (the caller's, freed with ReadJPEG_FreePixels), or null. Grey becomes
// (v, v, v, 255), colour (R, G, B, 255); four components are copied as they are. A libjpeg
// error is printed on the standard error stream and, on the main thread, raised as a script
// error after everything is released.
uint8_t* ReadJPEG(const void* data, uint32_t size, int32_t* width, int32_t* height);
// The output dimensions from the header; false when the header cannot be read.
bool JPEG_GetSize(const void* data, uint32_t size, int32_t* width, int32_t* height);
void ReadJPEG_FreePixels(uint8_t* pixels);
