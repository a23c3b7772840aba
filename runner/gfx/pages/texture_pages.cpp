// Reading "TXTR": 28-byte page records (flags, mip levels, data size, width, height, group file
// number, data offset), a row for each page, then the page entries of "TPAG" rewritten.
#include "runner/gfx/pages/texture_pages.h"

#include "runner/core/system/console.h"
#include "runner/gfx/pages/texture_groups.h"
#include "runner/gfx/pages/texture_page_entry.h"
#include "runner/gfx/textures/gpu_texture.h"
#include "runner/gfx/textures/texture_table.h"
#include "runner/run/loader/image_view.h"
#include "runner/run/loader/loader_state.h"
#include "runner/run/loader/wad_chunk.h"

#include <vector>

namespace {

// Makes a texture row for each page record and notes its id in a map indexed by page. Once the map
// is full, the page entries in the game image are changed in place from page index to texture id,
// and the texture groups then run their own remapping and assignment. The map is kept afterwards
// for lookups by page, until it is freed.
constexpr uint32_t kPageRecordSize = 28;

// Holds -1 for a page whose record has not been read yet.
std::vector<int32_t> g_pageMap; // texture id by page index

void ReadPage(const CImageView& image, uint32_t at, int32_t page) {
    image.NeedTable(at, 1, kPageRecordSize, "a texture page");
    const uint32_t flags = image.U32(at);
    const uint32_t mips = image.U32(at + 4);
    const uint32_t size = image.U32(at + 8);
    const int16_t width = int16_t(image.U32(at + 12));
    const int16_t height = int16_t(image.U32(at + 16));
    const uint32_t dataAt = image.U32(at + 24);
    // A data offset of 0 means the record carries no image: the range check is skipped and the row
    // is created with null data and size 0.
    if (dataAt != 0) image.NeedTable(dataAt, size, 1, "a texture page's image");
    const int32_t id =
        GR_Texture_CreateForPage(dataAt ? image.At(dataAt) : nullptr, dataAt ? size : 0, flags & 1);
    g_pageMap[size_t(page)] = id;
    TextureRecord& row = *GR_Texture_GetEntry(id);
    row.pageIndex = page;
    row.groupFileNumber = image.U32(at + 20);
    row.mipLevels = mips;
    // Without a GPU texture the row takes its size from the record, and the reciprocals fall back
    // to 1 for a size of 0 or less; a width of 2048 gives 1/2048. With one, the row's size is left
    // alone and only the mip settings are passed on.
    if (!row.gpu) {
        row.width = row.imageWidth = width;
        row.height = row.imageHeight = height;
        row.invWidth = width > 0 ? 1.0f / float(width) : 1.0f;
        row.invHeight = height > 0 ? 1.0f / float(height) : 1.0f;
    } else if (mips != 0) {
        row.gpu->flags |= GPU_TEXTURE_MIPMAPPED;
        row.gpu->maxMipLevel = int32_t(mips);
    }
}

// Every entry listed in "TPAG" names its page by index; it is given the page's texture id.
void RewriteEntries() {
    if (!g_Loader.texturePages) return;
    const CImageView list(g_Loader.texturePages, g_Loader.texturePagesSize, "TPAG");
    const uint32_t count = list.U32(0);
    list.NeedTable(4, count, 4, "the page entry list");
    for (uint32_t i = 0; i < count; ++i) {
        // Entry i sits at byte 4 + 4 * i, after the count, so i = 2 reads byte 12; the 64-bit
        // product cannot wrap for a large i.
        TPE* entry = Wad_PageEntry(list.U32(4 + 4 * uint64_t(i)), "TPAG");
        if (!entry) continue;
        // The same field is read as a page index and written back as a texture id, so an entry
        // must pass through here only once per load.
        const int32_t page = entry->texture;
        if (page >= 0 && page < int32_t(g_pageMap.size()))
            entry->texture = int16_t(g_pageMap[size_t(page)]);
        else
            RunnerConsole->Output("what!!!!\n");
    }
}

} // namespace

bool TexturePages_Load(const CWadChunk& chunk) {
    const uint32_t count = chunk.U32(0);
    chunk.NeedTable(4, count, 4, "the texture page list");
    const WadImage& wad = chunk.Image();
    const CImageView image(wad.start, wad.size, chunk.Name());
    g_pageMap.assign(count, -1);
    for (uint32_t i = 0; i < count; ++i)
        ReadPage(image, chunk.U32(4 + 4 * uint64_t(i)), int32_t(i));
    // Needs the finished map, so it follows the loop over all the pages.
    RewriteEntries();
    TextureGroup_RemapTextureIds();
    TextureGroup_AssignTextures();
    return true;
}

int32_t TexturePages_Count() {
    return int32_t(g_pageMap.size());
}

int32_t TexturePages_TextureId(int32_t page) {
    return page >= 0 && size_t(page) < g_pageMap.size() ? g_pageMap[size_t(page)] : -1;
}

void TexturePages_Free() {
    g_pageMap.clear();
}
