// Background records: read from their "BGND" entries, their own texture and page entry, and
// drawing a part of one.
#include "runner/gfx/pages/background.h"

#include "runner/gfx/images/bitmap32.h"
#include "runner/gfx/pages/texture_handle.h"
#include "runner/gfx/pages/texture_page_entry.h"
#include "runner/gfx/textures/texture_draw.h"
#include "runner/gfx/textures/texture_table.h"
#include "runner/run/loader/image_view.h"

namespace {

// Parses background records into CBackground objects, which hold either a page entry looked up
// from the data file or one made over their own texture; ownEntry tells which kind must be freed.
// CreateTexture has to run before CreateOwnTPE, because the entry copies the texture id. Clear
// undoes all of it, for loading as well as destruction. Drawing and the handle look-up prefer the
// entry and fall back to the bare texture id.
constexpr uint32_t kEntrySize = 64;

} // namespace

CBackground::~CBackground() {
    Clear();
}

void CBackground::ClearTileset() {
    tileWidth = tileHeight = tileHSeparator = tileVSeparator = tileColumns = 0;
    framesPerTile = tileCount = 0;
    maskSprite = -1;
    frameTime = 0;
    tiles = nullptr;
}

bool CBackground::LoadFromEntry(const CImageView& image, uint32_t at) {
    Clear();
    image.NeedTable(at, 1, kEntrySize, "a background");
    entry = Wad_PageEntry(image.U32(at + 16), "BGND");
    width = entry ? entry->frameWidth : 0;
    height = entry ? entry->frameHeight : 0;
    transparent = image.U32(at + 4) != 0;
    smooth = image.U32(at + 8) != 0;
    preload = image.U32(at + 12) != 0;
    // The tileset values stay as Clear left them, with maskSprite -1 and tiles null.
    if (image.I32(at + 20) <= 1) return true;
    tileWidth = image.I32(at + 24);
    tileHeight = image.I32(at + 28);
    tileHSeparator = image.I32(at + 32);
    tileVSeparator = image.I32(at + 36);
    tileColumns = image.I32(at + 40);
    framesPerTile = image.I32(at + 44);
    tileCount = image.I32(at + 48);
    maskSprite = image.I32(at + 52);
    // Two 32-bit halves, low word first: low 5 and high 1 make 4294967301.
    frameTime = int64_t(uint64_t(image.U32(at + 56)) | uint64_t(image.U32(at + 60)) << 32);
    // Negative counts must be refused before the casts below turn them into huge unsigned values.
    if (tileCount < 0 || framesPerTile < 0)
        image.Fail("the background at %u has %d tiles of %d frames", at, tileCount, framesPerTile);
    // The tile table is read in place as 32-bit values; it starts 64 bytes after the entry and so
    // shares its alignment.
    if (at % 4 != 0) image.Fail("the background at %u is not on a 4-byte boundary", at);
    // Multiplied in 64 bits: 65536 tiles of 65536 frames would wrap to 0 in 32 bits and pass the
    // size check.
    const uint64_t count = uint64_t(tileCount) * uint64_t(framesPerTile);
    image.NeedTable(uint64_t(at) + kEntrySize, count, 4, "a tile table");
    tiles = reinterpret_cast<const uint32_t*>(image.At(at + kEntrySize));
    return true;
}

void CBackground::Clear() {
    delete bitmap;
    bitmap = nullptr;
    width = height = 0;
    transparent = smooth = preload = 0;
    // The data file's entry is just forgotten, while an own one is deleted, its handle being
    // revoked while the pointer still names a live entry.
    if (ownEntry) {
        TextureHandle_Revoke(entry);
        delete entry;
    }
    entry = nullptr;
    ownEntry = 0;
    FreeTexture();
    ClearTileset();
}

void CBackground::FreeTexture() {
    if (textureId >= 0) GR_Texture_Free(textureId);
    // The -1 makes a second call do nothing, which matters because Clear runs again in the
    // destructor.
    textureId = -1;
}

void CBackground::CreateOwnTPE() {
    if (entry && !ownEntry) return;
    if (ownEntry) {
        TextureHandle_Revoke(entry);
        delete entry;
    }
    // Sizes are stored as int16_t, so a bitmap side has to stay within 32767.
    const int16_t w = int16_t(bitmap ? bitmap->GetWidth() : 0);
    const int16_t h = int16_t(bitmap ? bitmap->GetHeight() : 0);
    entry = new TPE{0, 0, w, h, 0, 0, w, h, w, h, int16_t(textureId)};
    ownEntry = 1;
}

void CBackground::CreateTexture() {
    FreeTexture();
    textureId = GR_Texture_CreateFromBitmap(bitmap);
    if (preload) GR_Texture_Preload(textureId);
}

void CBackground_Delete(CBackground* background) {
    if (!background) return;
    background->Clear();
    delete background;
}

bool Background_DrawGeneral(CBackground* background, float left, float top, float width,
                            float height, float x, float y, float xscale, float yscale, float angle,
                            uint32_t colour1, uint32_t colour2, uint32_t colour3, uint32_t colour4,
                            float alpha) {
    // Both draw calls below get radians: 90 degrees become about 1.5708.
    const float radians = angle * 3.1415927f / 180.0f;
    if (background->entry)
        return GR_TPE_DrawGeneral(background->entry, left, top, width, height, x, y, xscale, yscale,
                                  radians, colour1, colour2, colour3, colour4, alpha);
    return GR_Texture_DrawGeneral(background->textureId, left, top, width, height, x, y, xscale,
                                  yscale, radians, colour1, colour2, colour3, colour4, alpha);
}

int32_t Background_GetWidth(const CBackground* background) {
    return background->width;
}

int32_t Background_GetHeight(const CBackground* background) {
    return background->height;
}

int64_t Background_GetTPE(const CBackground* background) {
    return background->entry ? TextureHandle_ForEntry(background->entry) : background->textureId;
}
