// The texture table: every image the runner draws with, addressed by its row's index.
#pragma once

#include <cstdint>

struct GPUTexture;
class CBitmap32;

struct TextureRecord {
    GPUTexture* gpu = nullptr; // another row's while borrowed
    int16_t width = 0;         // as the game sees it
    int16_t height = 0;
    float invWidth = 1; // 1 / the size of the image actually held
    float invHeight = 1;
    int16_t imageWidth = 0;
    int16_t imageHeight = 0;
    uint32_t mipLevels = 0;
    int32_t pageIndex = -1; // -1 for a texture made at run time
    uint32_t groupFileNumber = 0;
    int32_t group = -1;
    int32_t failed = 0; // -1 when reading or decoding the page's file failed
    uint8_t inUse = 0;
    uint8_t borrowed = 0;     // gpu is a placeholder, never released through this row
    uint8_t builtinGroup = 0; // the page's group name begins "__VV__"
};

// Image information filled in when a texture is made from image data or pixels.
struct TextureImageInfo {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitsPerPixel = 0;
    uint32_t format = 0;
};

// The first free row, else a new one; cleared (no group, no page), not yet in use.
int32_t GR_Texture_AllocSlot();
// A row for a page: over its image data when given, else 1 by 1 without a texture.
int32_t GR_Texture_CreateForPage(const uint8_t* imageData, uint32_t size, bool scalable);
// A row over pixels when the size is width x height x bytes per pixel of the format (copied),
// else over image file data (taken as GR_Texture_CreateFromImageData takes it); -1 when no
// texture could be made.
int32_t GR_Texture_CreateFromData(int32_t width, int32_t height, const void* data, uint32_t size,
                                  uint32_t format);
// A row over a bitmap's pixels; -1 for none.
int32_t GR_Texture_CreateFromBitmap(const CBitmap32* bitmap);
// A row over image file data (not scalable).
int32_t GR_Texture_CreateFromFileData(const uint8_t* imageData, uint32_t size);
// A row over an empty texture, a render target when asked.
int32_t GR_Texture_CreateEmpty(int32_t width, int32_t height, bool renderTarget, uint32_t format);
// A white texture whose alpha comes from the bytes; -1 on failure.
int32_t GR_Texture_CreateFromAlpha(int32_t width, int32_t height, const uint8_t* alphaBytes);

// A texture that keeps the image data undecoded; only its header is read. The texture takes the
// data (freed with it) unless it lies inside the game image or the embedded images. Null, the
// data not taken, for data that is no image or whose size is refused.
GPUTexture* GR_Texture_CreateFromImageData(const uint8_t* imageData, uint32_t size,
                                           TextureImageInfo* info, uint32_t format, bool scalable);
// A texture of the size (clamped to the device maximum) holding a copy of the pixels.
GPUTexture* GR_GPUTexture_FromPixels(const void* pixels, uint32_t size, int32_t width,
                                     int32_t height, TextureImageInfo* info, uint32_t format);

// Asks for the row's page to be loaded when it is not; true when the row can be drawn with its
// own texture now (with answerIfValid, whenever the row is valid).
bool GR_Texture_EnsureLoaded(int32_t id, bool answerIfValid, bool force, bool immediate,
                             bool wholeGroup);
// The row, its page asked for; while the page is not loaded the row borrows the placeholder
// or the fallback texture, else null.
TextureRecord* GR_Texture_Get(int32_t id, bool answerIfValid, bool force, bool immediate,
                              bool wholeGroup);
// The row when it is in use, else null (nothing is asked for).
TextureRecord* GR_Texture_GetEntry(int32_t id);
// The row's own texture; null when missing or borrowed.
GPUTexture* GR_Texture_GetGPU(int32_t id);
// The part of the held image that the row covers (width x invWidth); 1 for no texture.
float GR_Texture_GetUVWidth(int64_t handle);
float GR_Texture_GetUVHeight(int64_t handle);
// Asks for the page and, once it can be drawn, makes it current (texture_preload).
void GR_Texture_Preload(int32_t id);

// Destroys the row's own texture; a run-time row becomes free, a page keeps its row.
void GR_Texture_Free(int32_t id);
// Releases the textures of every page row and frees the rows (before another game is read).
void GR_Texture_FreePages();
// Frees every row and its texture (shut-down).
void GR_Texture_FreeAll();
// Forgets every row without touching any texture.
void GR_Texture_ClearTable();
// Recomputes the status of the row's group.
void GR_Texture_UpdateGroupStatus(int32_t id);
int32_t GR_Texture_Count();
