// BitmapLoader: one 32-bit image in a bitmap block, handed out as copies.
#include "runner/gfx/images/bitmap_loader.h"

#include "runner/core/memory/memory_manager.h"
#include "runner/gfx/images/tbitmap.h"

#include <cstring>

namespace {

// Keeps an image as one block, a bitmap header followed by the pixels, so that a copy of the block
// is a complete bitmap. Create writes header and pixels and sets the count last; CreateBitmap
// reads the sizes back from the header to know how much to copy.
int64_t BlockSize(int64_t width, int64_t height) {
    return width * height * 4 + BITMAP_HEADER_SIZE;
}

} // namespace

BitmapLoader* BitmapLoader::Create(const uint8_t* pixels, int32_t width, int32_t height) {
    // The whole block, header included, must fit in 32 bits, because Attach is given its size as
    // int32_t.
    if (!pixels || width < 0 || height < 0 || BlockSize(width, height) > INT32_MAX) return nullptr;
    auto* loader = new BitmapLoader();
    const int64_t size = BlockSize(width, height);
    loader->m_block = static_cast<uint8_t*>(MM_ALLOC(uint64_t(size), true));
    if (!loader->m_block) {
        delete loader;
        return nullptr;
    }
    Bitmap_WriteHeader(loader->m_block, width, height, 32);
    std::memcpy(loader->m_block + BITMAP_HEADER_SIZE, pixels, size_t(size - BITMAP_HEADER_SIZE));
    loader->m_count = 1;
    return loader;
}

BitmapLoader::~BitmapLoader() {
    MM_FREE(m_block);
}

TBitmap* BitmapLoader::CreateBitmap(int32_t index) {
    if (index < 0 || index >= m_count) return nullptr;
    int32_t width, height;
    // Width and height are read from bytes 16 and 20 of the header.
    std::memcpy(&width, m_block + 16, 4);
    std::memcpy(&height, m_block + 20, 4);
    const int64_t size = BlockSize(width, height);
    auto* copy = static_cast<uint8_t*>(MM_ALLOC(uint64_t(size), false));
    std::memcpy(copy, m_block, size_t(size));
    TBitmap* bitmap = TBitmap::Create();
    bitmap->Attach(copy, int32_t(size));
    return bitmap;
}
