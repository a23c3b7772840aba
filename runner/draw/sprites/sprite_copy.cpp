// Copies between sprites: duplicating and assigning, appending frames, and alpha from another
// sprite. They work on CPU copies of the frames and make the textures again from them.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "runner/core/errors/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/system/console.h"
#include "runner/draw/sprites/nine_slice_data.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/draw/surfaces/surface_table.h"
#include "runner/gfx/images/bitmap32.h"
#include "runner/gfx/images/texture_readback.h"
#include "runner/gfx/pages/texture_page_entry.h"
#include "runner/gfx/textures/gpu_texture.h"
#include "runner/gfx/textures/texture_table.h"

namespace {

// A transparent bitmap of the size.
CBitmap32* Transparent(int32_t width, int32_t height) {
    auto* b = new CBitmap32();
    b->InitEmpty(width, height, 0);
    uint8_t* pixels = nullptr;
    const int32_t size = b->GetData(&pixels);
    if (pixels) std::memset(pixels, 0, size_t(size));
    return b;
}

// The frame's page rectangle read back into a frame-sized bitmap; null when it cannot be read.
CBitmap32* ReadFrame(const TPE* e, int32_t width, int32_t height) {
    if (!e || width <= 0 || height <= 0) return nullptr;
    // The texture has to be fetched with success before its GPU object is asked for.
    if (!GR_Texture_Get(e->texture, false, true, true, false)) return nullptr;
    GPUTexture* texture = GR_Texture_GetGPU(e->texture);
    if (!texture) return nullptr;
    // The copy loop below moves 4 bytes for each pixel, so another format cannot be read this way.
    if (texture->format != SURFACE_FORMAT_RGBA8UNORM) {
        Error_Report("GenerateBitmapDataForFrame() - can't use texture with format %s, must be %s",
                     GR_Surface_FormatName(texture->format),
                     GR_Surface_FormatName(SURFACE_FORMAT_RGBA8UNORM));
        return nullptr;
    }
    // Starting from a transparent bitmap leaves everything outside the drawn rectangle clear. An
    // entry with an empty page rectangle therefore gives a valid clear frame, not null.
    CBitmap32* frame = Transparent(width, height);
    if (e->width <= 0 || e->height <= 0) return frame;
    uint8_t* page = GR_Texture_ReadPixelsEx(texture, e->x, e->y, e->width, e->height);
    if (!page) {
        delete frame;
        return nullptr;
    }
    uint8_t* pixels = nullptr;
    frame->GetData(&pixels);
    // The page rectangle is stretched to the drawn rectangle inside the frame.
    const int32_t tw = e->targetWidth > 0 ? e->targetWidth : 1;
    const int32_t th = e->targetHeight > 0 ? e->targetHeight : 1;
    for (int32_t y = 0; y < th; ++y) {
        const int32_t fy = e->yOffset + y;
        // Rows and columns that fall outside the frame are skipped; without this the copy would
        // write outside the bitmap's memory.
        if (fy < 0 || fy >= height) continue;
        const int32_t sy = y * e->height / th;
        for (int32_t x = 0; x < tw; ++x) {
            const int32_t fx = e->xOffset + x;
            if (fx < 0 || fx >= width) continue;
            // Nearest-pixel scaling with whole numbers: with 32 page pixels drawn over 16, column
            // 5 reads page column 5 * 32 / 16 = 10.
            const int32_t sx = x * e->width / tw;
            // The two buffers have different row lengths: the frame's is the sprite width, while
            // the page data holds only the entry's rectangle and so uses the entry's width.
            std::memcpy(pixels + (size_t(fy) * size_t(width) + size_t(fx)) * 4,
                        page + (size_t(sy) * size_t(e->width) + size_t(sx)) * 4, 4);
        }
    }
    MemoryManager::Free(page);
    return frame;
}

// A new texture holding the pixels of the texture, in its size and format; -1 when it cannot
// be read.
int32_t CopyTexture(int32_t id) {
    if (!GR_Texture_Get(id, false, true, true, false)) return -1;
    GPUTexture* texture = GR_Texture_GetGPU(id);
    if (!texture) return -1;
    uint8_t* pixels = GR_Texture_ReadPixelsEx(texture, 0, 0, texture->width, texture->height);
    if (!pixels) return -1;
    // The size follows the texture's own format, so unlike ReadFrame this copy is not limited to
    // RGBA8.
    const uint32_t size = uint32_t(texture->width) * uint32_t(texture->height) *
                          SurfaceFormat_BytesPerPixel(texture->format);
    const int32_t copy =
        GR_Texture_CreateFromData(texture->width, texture->height, pixels, size, texture->format);
    MemoryManager::Free(pixels);
    return copy;
}

// A null source gives an empty bitmap and not null, so lists built with it keep one element for
// each frame.
CBitmap32* Copy(const CBitmap32* b) {
    auto* copy = new CBitmap32();
    if (b) copy->InitCopy(*b);
    return copy;
}

} // namespace

// Returns one pointer per frame, with null for a frame that is missing or has another size, so
// positions match frame numbers. The pointers lead into the sprite's own bitmaps or into those
// added to held, which the caller must keep while reading and delete afterwards.
std::vector<const uint32_t*> CSprite::FramePixels(std::vector<CBitmap32*>& held) const {
    std::vector<const uint32_t*> pixels;
    for (int32_t i = 0; i < frameCount; ++i) {
        const CBitmap32* b = size_t(i) < bitmaps.size() ? bitmaps[size_t(i)] : nullptr;
        if (bitmaps.empty()) {
            held.push_back(ReadFrame(GetFrameTPE(i), width, height));
            b = held.back();
        }
        uint8_t* data = nullptr;
        // Users of these pointers step through them by the sprite's width and height, so a bitmap
        // of another size must not be passed on.
        if (b && b->IsValid() && b->GetWidth() == width && b->GetHeight() == height)
            b->GetData(&data);
        pixels.push_back(reinterpret_cast<const uint32_t*>(data));
    }
    return pixels;
}

// The bitmap returned is a fresh copy that the caller has to delete; changing it does not touch
// the sprite.
CBitmap32* CSprite::GetFrameBitmap(int32_t frame) const {
    if (kind != SPRITE_KIND_BITMAP || frame < 0 || frame >= frameCount ||
        size_t(frame) >= bitmaps.size() || !bitmaps[size_t(frame)])
        return nullptr;
    return Copy(bitmaps[size_t(frame)]);
}

bool CSprite::GenerateBitmaps() {
    // All frames are read into a separate list first. If one fails, the list is deleted and the
    // sprite keeps the bitmaps it had.
    std::vector<CBitmap32*> read;
    for (int32_t i = 0; i < frameCount; ++i) {
        CBitmap32* frame = ReadFrame(GetFrameTPE(i), width, height);
        if (!frame) {
            for (CBitmap32* b : read)
                delete b;
            return false;
        }
        read.push_back(frame);
    }
    FreeBitmaps();
    bitmaps = std::move(read);
    return true;
}

void CSprite::Assign(const CSprite& source) {
    // Only bitmap sprites can be copied; for another kind the destination is left untouched, not
    // even cleared.
    if (source.kind != SPRITE_KIND_BITMAP) return;
    const int32_t keepIndex = index;
    const char* keepName = name;
    // The destination is emptied before the source is read, so the source has to be a different
    // sprite.
    Clear();
    index = keepIndex;
    name = keepName;
    width = source.width;
    height = source.height;
    bboxLeft = source.bboxLeft;
    bboxTop = source.bboxTop;
    bboxRight = source.bboxRight;
    bboxBottom = source.bboxBottom;
    transparent = source.transparent;
    smooth = source.smooth;
    preload = source.preload;
    bboxMode = source.bboxMode;
    collisionKind = source.collisionKind;
    xOrigin = source.xOrigin;
    yOrigin = source.yOrigin;
    frameCount = source.frameCount;
    cullRadius = source.cullRadius;
    // The way of copying depends on where the frames live: CPU bitmaps are copied and get new
    // textures, owned textures are copied on the GPU side, and data-file frames are shared.
    if (!source.bitmaps.empty()) {
        for (const CBitmap32* b : source.bitmaps)
            bitmaps.push_back(Copy(b));
        // The textures come first, because the page entries made next have to refer to them.
        CreateFrameTextures();
        CreateFrameTPEs();
        ComputeBBox();
    } else if (source.ownsTPEs) {
        // Frames that exist only in the source's textures: the textures are copied and the page
        // entries moved onto the copies, so nothing is shared with a sprite that may go.
        for (int32_t id : source.textureIds)
            textureIds.push_back(CopyTexture(id));
        // The copies stand in the same order as the source's ids, so an entry is moved by
        // position: with ids 12 and 15 copied to 20 and 21, an entry on 15 goes to 21. A failed
        // copy still takes its place in the list as -1, which keeps the positions aligned.
        for (const TPE* e : source.frameTPEs) {
            auto* entry = new TPE(*e);
            const auto at = std::find_if(source.textureIds.begin(), source.textureIds.end(),
                                         [&](int32_t id) { return int16_t(id) == e->texture; });
            if (at == source.textureIds.end()) {
                // The entry is still added, without a texture, so that frameTPEs keeps its place
                // for this frame.
                entry->texture = -1;
                RunnerConsole->Output(
                    "CSprite::Assign() Error duplicating TPE data for sprite %d\n", source.index);
            } else {
                entry->texture = int16_t(textureIds[size_t(at - source.textureIds.begin())]);
            }
            ownedTPEs.push_back(entry);
            frameTPEs.push_back(entry);
        }
        ownsTPEs = true;
    } else {
        // Data-file page entries and masks are shared; they live as long as the game.
        frameTPEs = source.frameTPEs;
        maskData = source.maskData;
        maskCount = source.maskCount;
        perFrameMasks = source.perFrameMasks;
        std::memcpy(maskBox, source.maskBox, sizeof maskBox);
        ownedMasks = source.ownedMasks;
        std::memcpy(ownedMaskBox, source.ownedMaskBox, sizeof ownedMaskBox);
    }
    if (source.nineSlice) {
        // A nine-slice record of its own, so that later changes to one sprite's slices do not show
        // on the other.
        auto* copy = new CNineSliceData();
        const CNineSliceData& from = *source.nineSlice;
        copy->left = from.left;
        copy->top = from.top;
        copy->right = from.right;
        copy->bottom = from.bottom;
        copy->enabled = from.enabled;
        std::copy(std::begin(from.tileMode), std::end(from.tileMode), copy->tileMode);
        SetNineSlice(copy);
    }
}

void CSprite::AddFromSprite(const CSprite& source) {
    // An empty destination takes the size of the source; otherwise the added frames are resized to
    // fit the frames already there.
    if (frameCount <= 0) {
        width = source.width;
        height = source.height;
    }
    if (fromDataFile) {
        Error_Report("sprite_merge() requires the destination sprite to have been either "
                     "duplicated or loaded dynamically");
        return;
    }
    // Frames shared with a data-file sprite are read back first, so that the shared entries
    // are never grown in place.
    if (bitmaps.empty() && frameCount > 0 && !GenerateBitmaps()) return;
    for (int32_t i = 0; i < source.frameCount; ++i) {
        // CPU bitmaps are preferred; a source that has none is read back from its texture page at
        // its own size and resized afterwards.
        CBitmap32* frame = size_t(i) < source.bitmaps.size()
                               ? Copy(source.bitmaps[size_t(i)])
                               : ReadFrame(source.GetFrameTPE(i), source.width, source.height);
        // An unreadable frame is replaced by a transparent one, so the numbering of the frames
        // after it does not shift.
        if (!frame) frame = Transparent(width, height);
        frame->Resize(width, height);
        bitmaps.push_back(frame);
    }
    // The count changes only after the loop, so the loop's limit holds even when a sprite is added
    // to itself: 2 frames then become 4.
    frameCount = int32_t(bitmaps.size());
    CreateFrameTextures();
    CreateFrameTPEs();
    ComputeBBox();
    ComputeCullRadius();
}

void CSprite::SetAlphaFromSprite(const CSprite& source) {
    if (source.frameCount <= 0) return;
    if (!ownsTPEs) {
        Error_Report("sprite_set_alpha_from_sprite() requires the destination sprite to have "
                     "been duplicated");
        return;
    }
    if (!source.ownsTPEs) {
        Error_Report("sprite_set_alpha_from_sprite() requires the source sprite to have been "
                     "duplicated");
        return;
    }
    // Without CPU bitmaps in the source there is no alpha to take, and the destination stays as it
    // is without a report.
    if (source.bitmaps.empty()) return;
    // A shorter source is repeated: 5 frames with a source of 2 use its frames 0, 1, 0, 1, 0.
    for (size_t i = 0; i < bitmaps.size(); ++i)
        bitmaps[i]->ApplyAlphaMask(source.bitmaps[i % source.bitmaps.size()]);
    // The masks were applied to the CPU bitmaps only; the change shows on screen once the textures
    // are made again.
    CreateFrameTextures();
    CreateFrameTPEs();
}
