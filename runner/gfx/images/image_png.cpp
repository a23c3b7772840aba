// The synchronous PNG decode with its shared context, and the PNG size query.
#include "runner/gfx/images/image_png.h"

#include "runner/draw/state/texture_global_scale.h"
#include "runner/gfx/images/image_png_context.h"
#include "runner/gfx/images/image_scale.h"

namespace {

// Decodes a PNG into one context held between calls, so the returned pixels belong to that
// context. The next decode or a release destroys them, so a caller must finish with one image
// before asking for another. The size query works in a context of its own and leaves the held
// pixels alone.
PNGDecodeContext* g_shared = nullptr;

} // namespace

uint8_t* ReadPNGFromMemory(const void* data, uint32_t size, int32_t* width, int32_t* height,
                           bool scaleAllowed) {
    // A caller that skipped the release would otherwise leak the previous decode.
    ReadPNG_FreeDecoder();
    g_shared = new PNGDecodeContext();
    g_shared->data = static_cast<const uint8_t*>(data);
    // A size above INT32_MAX turns negative here and fails ReadPNG's minimum-size test.
    g_shared->size = int32_t(size);
    if (!data || !ReadPNG(g_shared, false)) {
        ReadPNG_FreeDecoder();
        *width = -1;
        *height = -1;
        return nullptr;
    }
    *width = g_shared->width;
    *height = g_shared->height;
    Image_HalveByScale(g_shared->pixels, width, height,
                       scaleAllowed ? TextureGlobalScale_Get() : 1);
    return g_shared->pixels;
}

void ReadPNG_FreeDecoder() {
    if (!g_shared) return;
    PNGContext_Release(g_shared);
    delete g_shared;
    g_shared = nullptr;
}

bool ReadPNG_GetSize(const void* data, uint32_t size, int32_t* width, int32_t* height) {
    PNGDecodeContext context;
    context.data = static_cast<const uint8_t*>(data);
    context.size = int32_t(size);
    const bool read = data && ReadPNG(&context, true);
    // Needed after success too: a header-only read returns with its libpng structures still
    // allocated.
    PNGContext_Release(&context);
    *width = read ? context.width : -1;
    *height = read ? context.height : -1;
    return read;
}
