// The texture table's rows: allocation, the rows made at run time, and freeing.
#include "runner/gfx/texture_table.h"

#include "runner/gfx/gpu_texture.h"

#include <vector>

namespace {

// Hands out table indices as texture ids and ties each created row to its GPUTexture through gpu
// and textureId. Rows are separate heap objects, so a TextureRecord pointer stays valid while the
// vector grows. Freeing an id leaves its row in place for reuse, so other ids do not shift; only
// clearing the table deletes rows.
std::vector<TextureRecord*> g_table;

// A new row over the texture, its size as asked and its image size from the texture.
int32_t MakeRow(GPUTexture* texture, int32_t width, int32_t height) {
    const int32_t id = GR_Texture_AllocSlot();
    TextureRecord& row = *g_table[size_t(id)];
    row.gpu = texture;
    row.width = int16_t(width);
    row.height = int16_t(height);
    row.imageWidth = int16_t(texture->width);
    row.imageHeight = int16_t(texture->height);
    row.invWidth = 1.0f / float(texture->width);
    row.invHeight = 1.0f / float(texture->height);
    row.inUse = 1;
    texture->textureId = id;
    return id;
}

} // namespace

// The caller has to set inUse, as MakeRow does; until then the next call would hand out the same
// row again.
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

int32_t GR_Texture_CreateFromData(int32_t width, int32_t height, const void* data, uint32_t size,
                                  uint32_t format) {
    // The 64-bit product cannot wrap for large sizes. A 64 x 32 image in format 6 needs exactly 64
    // * 32 * 4 = 8192 bytes.
    if (width <= 0 || height <= 0 ||
        uint64_t(size) != uint64_t(width) * uint64_t(height) * SurfaceFormat_BytesPerPixel(format))
        return -1;
    GPUTexture* texture = GR_GPUTexture_Create(width, height, 0, 0, format);
    Graphics::CopySurface(texture, width, height, data, size, format);
    return MakeRow(texture, width, height);
}

int32_t GR_Texture_CreateEmpty(int32_t width, int32_t height, bool renderTarget, uint32_t format) {
    uint32_t flags = renderTarget ? TEXTURE_CREATE_RENDER_TARGET : 0;
    if (format == 7 || format == SURFACE_FORMAT_DEPTH) flags |= TEXTURE_CREATE_DEPTH;
    return MakeRow(GR_GPUTexture_Create(width, height, 0, flags, format), width, height);
}

TextureRecord* GR_Texture_GetEntry(int32_t id) {
    if (id < 0 || size_t(id) >= g_table.size() || !g_table[size_t(id)]->inUse) return nullptr;
    return g_table[size_t(id)];
}

void GR_Texture_Free(int32_t id) {
    TextureRecord* row = GR_Texture_GetEntry(id);
    if (!row) return;
    GR_Surface_ReleaseGPU(row->gpu);
    row->gpu = nullptr;
    // A row with a page keeps its id and stays in use without a texture.
    if (row->pageIndex == -1) row->inUse = 0;
}

void GR_Texture_FreeAll() {
    for (size_t i = 0; i < g_table.size(); ++i)
        GR_Texture_Free(int32_t(i));
    GR_Texture_ClearTable();
}

void GR_Texture_ClearTable() {
    for (TextureRecord* row : g_table)
        delete row;
    g_table.clear();
}

int32_t GR_Texture_Count() {
    return int32_t(g_table.size());
}
