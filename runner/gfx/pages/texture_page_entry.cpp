// Page entries read from the game image.
#include "runner/gfx/pages/texture_page_entry.h"

#include "runner/run/loader/image_view.h"
#include "runner/run/loader/loader_state.h"

// Turns a file offset into a pointer into the loaded image itself, so a write through the result
// changes that image.
TPE* Wad_PageEntry(uint32_t fileOffset, const char* chunkName) {
    if (fileOffset == 0) return nullptr;
    const WadImage& image = g_Loader.image;
    const CImageView view(image.start, image.size, chunkName);
    view.NeedTable(fileOffset, 1, sizeof(TPE), "a texture-page entry");
    // The fields are int16_t, so alignof(TPE) is 2 and any odd offset fails here.
    if (fileOffset % alignof(TPE) != 0)
        view.Fail("the texture-page entry at %u is not on a 2-byte boundary", fileOffset);
    return reinterpret_cast<TPE*>(image.start + fileOffset);
}
