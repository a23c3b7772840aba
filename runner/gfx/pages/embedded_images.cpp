// The "EMBI" table: u32 version (1), u32 count, then count pairs of offsets {name, page entry}.
#include "runner/gfx/pages/embedded_images.h"

#include "runner/gfx/pages/texture_page_entry.h"
#include "runner/run/loader/image_view.h"
#include "runner/run/loader/wad_chunk.h"

#include <cstring>
#include <functional>
#include <vector>

namespace {

// Keeps the embedded images of the loaded game in a table, with one remembered fallback and the
// bounds of the chunk they came from. Loading empties the old state first and then fills the
// table. EmbeddedImages_FindFallback has to run after that, because the fallback is a pointer into
// the table. Look-ups are linear and the first match wins.
std::vector<EmbeddedImage> g_images;
const EmbeddedImage* g_fallback = nullptr;
const uint8_t* g_chunkStart = nullptr;
uint32_t g_chunkSize = 0;

} // namespace

bool EmbeddedImages_Load(const CWadChunk& chunk) {
    EmbeddedImages_Free();
    // Another version leaves the table empty, since the old one was freed above.
    if (chunk.U32(0) != 1) return false;
    const uint32_t count = chunk.U32(4);
    chunk.NeedTable(8, count, 8, "the embedded image list");
    const WadImage& wad = chunk.Image();
    const CImageView image(wad.start, wad.size, chunk.Name());
    g_images.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        // Pairs start at 8 and take 8 bytes: image 1 has its name offset at 16 and its entry
        // offset at 20.
        g_images[i].name = image.Text(chunk.U32(8 + 8 * uint64_t(i)), "an embedded image's name");
        g_images[i].entry = Wad_PageEntry(chunk.U32(12 + 8 * uint64_t(i)), chunk.Name());
    }
    g_chunkStart = chunk.Data();
    g_chunkSize = chunk.Size();
    return true;
}

void EmbeddedImages_FindFallback() {
    g_fallback = EmbeddedImages_Find("fallbacktexture", true);
}

const EmbeddedImage* EmbeddedImages_Fallback() {
    return g_fallback;
}

const EmbeddedImage* EmbeddedImages_Find(const char* name, bool bySubstring) {
    if (!name) return nullptr;
    for (const EmbeddedImage& image : g_images) {
        if (!image.name) continue;
        if (bySubstring ? std::strstr(image.name, name) != nullptr
                        : std::strcmp(image.name, name) == 0)
            return &image;
    }
    return nullptr;
}

bool EmbeddedImages_Contains(const void* pointer) {
    if (!g_chunkStart || !pointer) return false;
    const auto* p = static_cast<const uint8_t*>(pointer);
    // std::less orders unrelated pointers too, which a plain < need not do. The end is exclusive:
    // start 1000 and size 16 cover addresses up to 1015.
    return !std::less<const uint8_t*>()(p, g_chunkStart) &&
           std::less<const uint8_t*>()(p, g_chunkStart + g_chunkSize);
}

void EmbeddedImages_Free() {
    g_images.clear();
    // It points into g_images and would dangle after the clear.
    g_fallback = nullptr;
    g_chunkStart = nullptr;
    g_chunkSize = 0;
}
