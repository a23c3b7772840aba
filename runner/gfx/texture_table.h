// The texture table: every image the runner draws with, addressed by its row's index.
#pragma once

#include <cstdint>

struct GPUTexture;

struct TextureRecord {
    GPUTexture* gpu = nullptr;
    int16_t width = 0;
    int16_t height = 0;
    float invWidth = 1;
    float invHeight = 1;
    int16_t imageWidth = 0;
    int16_t imageHeight = 0;
    uint32_t mipLevels = 0;
    int32_t pageIndex = -1;
    int32_t group = -1;
    uint8_t inUse = 0;
};

// The first free row, else a new one; cleared, not yet in use.
int32_t GR_Texture_AllocSlot();
// A row over pixels of the format (width x height x bytes per pixel of them); -1 when the
// size does not match.
int32_t GR_Texture_CreateFromData(int32_t width, int32_t height, const void* data, uint32_t size,
                                  uint32_t format);
// A row over an empty texture, a render target when asked.
int32_t GR_Texture_CreateEmpty(int32_t width, int32_t height, bool renderTarget, uint32_t format);
// The row when it is in use, else null.
TextureRecord* GR_Texture_GetEntry(int32_t id);
// Destroys the row's texture; a run-time row becomes free.
void GR_Texture_Free(int32_t id);
// Frees every row and its texture.
void GR_Texture_FreeAll();
// Forgets every row without touching any texture.
void GR_Texture_ClearTable();
int32_t GR_Texture_Count();
