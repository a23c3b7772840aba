// The texture table's rows: allocation, the rows made at run time and for pages, and freeing.
#include "runner/gfx/textures/texture_table.h"

#include "runner/core/memory/memory_manager.h"
#include "runner/gfx/images/bitmap32.h"
#include "runner/gfx/pages/texture_groups.h"
#include "runner/gfx/textures/gpu_texture.h"

#include <vector>

namespace {

// Owns the rows that map a texture id, the index in this vector, to a GPU texture and its sizes.
// Creation functions make the GPU texture first where they can, then MakeRow takes a slot and
// fills it; pages get a row even without a texture. The rows are allocated one by one, so a row
// pointer survives growth of the vector and lasts until GR_Texture_ClearTable. Freed slots are
// reused, which means an old id can later name another texture.
std::vector<TextureRecord*> g_table;

// The row takes the texture and the size of the image it holds.
void TakeTexture(TextureRecord& row, GPUTexture* texture, int32_t id) {
    row.gpu = texture;
    row.imageWidth = int16_t(texture->width);
    row.imageHeight = int16_t(texture->height);
    // Texture coordinates are pixel positions times these factors, so they follow the size
    // actually held: a width of 512 gives 1/512, even when the row reports another width to the
    // game.
    row.invWidth = 1.0f / float(texture->width);
    row.invHeight = 1.0f / float(texture->height);
    texture->textureId = id;
}

// A new row over the texture with the size the game asked for; -1 for no texture.
int32_t MakeRow(GPUTexture* texture, int32_t width, int32_t height) {
    // Tested before a slot is taken, so a failed creation leaves the table as it was.
    if (!texture) return -1;
    const int32_t id = GR_Texture_AllocSlot();
    TextureRecord& row = *g_table[size_t(id)];
    TakeTexture(row, texture, id);
    // The asked size may differ from the held one, for instance when the texture was clamped to
    // the device maximum.
    row.width = int16_t(width);
    row.height = int16_t(height);
    row.inUse = 1;
    return id;
}

} // namespace

// Scans from the start, so the lowest free id is reused first. The slot is not reserved: until the
// caller sets inUse, another call would return the same one.
int32_t GR_Texture_AllocSlot() {
    for (size_t i = 0; i < g_table.size(); ++i) {
        if (!g_table[i]->inUse) {
            *g_table[i] = TextureRecord();
            return int32_t(i);
        }
    }
    g_table.push_back(new TextureRecord());
    return int32_t(g_table.size() - 1);
}

int32_t GR_Texture_CreateForPage(const uint8_t* imageData, uint32_t size, bool scalable) {
    const int32_t id = GR_Texture_AllocSlot();
    TextureRecord& row = *g_table[size_t(id)];
    TextureImageInfo info;
    GPUTexture* texture = imageData
                              ? GR_Texture_CreateFromImageData(imageData, size, &info,
                                                               SURFACE_FORMAT_RGBA8UNORM, scalable)
                              : nullptr;
    if (texture) {
        TakeTexture(row, texture, id);
        row.width = row.imageWidth;
        row.height = row.imageHeight;
    } else {
        // The row still becomes in use, so the page has a valid id to be loaded into later; 1 by 1
        // stands in for the unknown size.
        row.width = row.height = row.imageWidth = row.imageHeight = 1;
    }
    row.inUse = 1;
    return id;
}

int32_t GR_Texture_CreateFromData(int32_t width, int32_t height, const void* data, uint32_t size,
                                  uint32_t format) {
    TextureImageInfo info;
    // The data counts as raw pixels only on an exact size match: at 4 bytes per pixel, 16 by 16
    // needs 1024 bytes. The product is taken in 64 bits so that large sizes cannot wrap into a
    // false match.
    if (width > 0 && height > 0 &&
        uint64_t(size) == uint64_t(width) * uint64_t(height) * SurfaceFormat_BytesPerPixel(format))
        return MakeRow(GR_GPUTexture_FromPixels(data, size, width, height, &info, format), width,
                       height);
    return MakeRow(GR_Texture_CreateFromImageData(static_cast<const uint8_t*>(data), size, &info,
                                                  format, false),
                   width, height);
}

int32_t GR_Texture_CreateFromFileData(const uint8_t* imageData, uint32_t size) {
    TextureImageInfo info;
    GPUTexture* texture =
        GR_Texture_CreateFromImageData(imageData, size, &info, SURFACE_FORMAT_RGBA8UNORM, false);
    // No size was asked for, so the row reports the texture's own.
    return texture ? MakeRow(texture, texture->width, texture->height) : -1;
}

int32_t GR_Texture_CreateEmpty(int32_t width, int32_t height, bool renderTarget, uint32_t format) {
    uint32_t flags = renderTarget ? TEXTURE_CREATE_RENDER_TARGET : 0;
    if (format == 7 || format == SURFACE_FORMAT_DEPTH) flags |= TEXTURE_CREATE_DEPTH;
    return MakeRow(GR_GPUTexture_Create(width, height, 0, flags, format), width, height);
}

int32_t GR_Texture_CreateFromAlpha(int32_t width, int32_t height, const uint8_t* alphaBytes) {
    if (width <= 0 || height <= 0) return -1;
    const uint64_t count = uint64_t(width) * uint64_t(height);
    auto* pixels = static_cast<uint32_t*>(MM_ALLOC(count * 4, false));
    // The alpha byte goes into the top eight bits over white: 0x80 gives 0x80FFFFFF.
    for (uint64_t i = 0; i < count; ++i)
        pixels[i] = 0x00FFFFFFu | uint32_t(alphaBytes[i]) << 24;
    const int32_t id = GR_Texture_CreateEmpty(width, height, false, SURFACE_FORMAT_RGBA8UNORM);
    const TextureRecord* row = GR_Texture_Get(id, false, true, true, false);
    const bool copied = row && row->gpu &&
                        Graphics::CopySurface(row->gpu, width, height, pixels, uint32_t(count * 4),
                                              SURFACE_FORMAT_RGBA8UNORM);
    // The pixels are a temporary copy, freed whether or not the upload worked.
    MM_FREE(pixels);
    if (copied) return id;
    // An id of -1 is harmless here, as GR_Texture_GetEntry finds no row for it.
    GR_Texture_Free(id);
    return -1;
}

TextureRecord* GR_Texture_GetEntry(int32_t id) {
    if (id < 0 || size_t(id) >= g_table.size() || !g_table[size_t(id)]->inUse) return nullptr;
    return g_table[size_t(id)];
}

GPUTexture* GR_Texture_GetGPU(int32_t id) {
    const TextureRecord* row = GR_Texture_Get(id, false, false, false, true);
    return row && !row->borrowed ? row->gpu : nullptr;
}

void GR_Texture_Free(int32_t id) {
    TextureRecord* row = GR_Texture_GetEntry(id);
    if (!row) return;
    // A borrowed texture belongs to another row, so just the pointer is dropped.
    if (!row->borrowed) GR_Surface_ReleaseGPU(row->gpu);
    row->gpu = nullptr;
    row->borrowed = 0;
    TextureGroup_ClearLoaded(row->group);
    // A page keeps its id while its texture is gone, so entries that refer to it stay valid and it
    // can be loaded again.
    if (row->pageIndex == -1) row->inUse = 0;
}

void GR_Texture_FreePages() {
    for (size_t i = 0; i < g_table.size(); ++i) {
        if (g_table[i]->pageIndex < 0) continue;
        GR_Texture_Free(int32_t(i));
        // GR_Texture_Free leaves page rows in use, so they are given up here by hand.
        g_table[i]->inUse = 0;
    }
}

void GR_Texture_FreeAll() {
    for (size_t i = 0; i < g_table.size(); ++i)
        GR_Texture_Free(int32_t(i));
    // The textures must be released first, since clearing deletes the records that point to them.
    GR_Texture_ClearTable();
}

// Row pointers obtained earlier dangle after this, and ids start again from 0.
void GR_Texture_ClearTable() {
    for (TextureRecord* row : g_table)
        delete row;
    g_table.clear();
}

void GR_Texture_UpdateGroupStatus(int32_t id) {
    const TextureRecord* row = GR_Texture_GetEntry(id);
    if (row) TextureGroup_UpdateStatus(row->group);
}

// Counts free slots too, so it is the upper bound for ids rather than the number of live textures.
int32_t GR_Texture_Count() {
    return int32_t(g_table.size());
}

int32_t GR_Texture_CreateFromBitmap(const CBitmap32* bitmap) {
    if (!bitmap) return -1;
    uint8_t* pixels = nullptr;
    const int32_t size = bitmap->GetData(&pixels);
    return GR_Texture_CreateFromData(bitmap->GetWidth(), bitmap->GetHeight(), pixels,
                                     uint32_t(size), SURFACE_FORMAT_RGBA8UNORM);
}
