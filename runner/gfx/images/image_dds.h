// DDS files of compressed blocks: DXT5 (BC3) and DX10 with BC7.
#pragma once

#include <cstdint>

// GPU texture format codes of the block data.
constexpr int32_t DDS_FORMAT_DXT5 = 5;
constexpr int32_t DDS_FORMAT_BC7 = 16;

// True for a DXT5 or DX10/BC7 file, with its size and texture format.
bool DDS_GetInfo(const void* data, uint32_t size, int32_t* width, int32_t* height, int32_t* format);
// width x height bytes of the first level's block data (the caller's), or null.
uint8_t* DDS_GetPixels(const void* data, uint32_t size, int32_t width, int32_t height);
void DDS_FreePixels(uint8_t* pixels);
