// Run-time sprite frames: CPU copies of the frames with a texture and a page entry each, cut
// from decoded images or image files of the file areas.
#include <cstring>
#include <memory>
#include <strings.h>

#include "runner/core/memory/memory_manager.h"
#include "runner/core/system/console.h"
#include "runner/data/files/load_save.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/gfx/images/bitmap32.h"
#include "runner/gfx/images/bitmap_loader.h"
#include "runner/gfx/images/image_astc.h"
#include "runner/gfx/images/image_gif.h"
#include "runner/gfx/images/image_jpeg.h"
#include "runner/gfx/images/image_kind.h"
#include "runner/gfx/images/image_limits.h"
#include "runner/gfx/images/image_png.h"
#include "runner/gfx/images/tbitmap.h"
#include "runner/gfx/pages/texture_handle.h"
#include "runner/gfx/pages/texture_page_entry.h"
#include "runner/gfx/textures/texture_table.h"
#include "runner/sequence/skeleton_sprite.h"

// The sprite owns its frame bitmaps. Clearing the list after the deletes keeps a second call from
// freeing them again.
void CSprite::FreeBitmaps() {
    for (CBitmap32* b : bitmaps)
        delete b;
    bitmaps.clear();
}

// Negative ids mark textures that could not be created and are skipped. frameTPEs is emptied only
// when the sprite owns the entries, since it then holds the same pointers that are deleted below.
void CSprite::FreeTextures() {
    for (int32_t id : textureIds)
        if (id >= 0) GR_Texture_Free(id);
    textureIds.clear();
    if (ownsTPEs) frameTPEs.clear();
    for (TPE* e : ownedTPEs) {
        // The handle is revoked while the entry still exists; after the delete the pointer may no
        // longer be used.
        TextureHandle_Revoke(e);
        delete e;
    }
    ownedTPEs.clear();
    ownsTPEs = false;
}

// Builds one texture per bitmap. A failed id is stored too, so textureIds[i] keeps matching
// bitmaps[i]. The preload flag has to be set before the call.
void CSprite::CreateFrameTextures() {
    for (int32_t id : textureIds)
        if (id >= 0) GR_Texture_Free(id);
    textureIds.clear();
    for (const CBitmap32* b : bitmaps) {
        textureIds.push_back(GR_Texture_CreateFromBitmap(b));
        if (preload && textureIds.back() >= 0) GR_Texture_Preload(textureIds.back());
    }
}

void CSprite::CreateFrameTPEs() {
    for (TPE* e : ownedTPEs) {
        TextureHandle_Revoke(e);
        delete e;
    }
    ownedTPEs.clear();
    frameTPEs.clear();
    const auto w = int16_t(width), h = int16_t(height);
    for (int32_t id : textureIds) {
        // Each entry spans its whole texture: a 64 by 32 frame with texture 7 gives {0, 0, 64, 32,
        // 0, 0, 64, 32, 64, 32, 7}. The fields are 16 bits wide. A negative id gets an entry as
        // well, so entry i stays with frame i.
        ownedTPEs.push_back(new TPE{0, 0, w, h, 0, 0, w, h, w, h, int16_t(id)});
        frameTPEs.push_back(ownedTPEs.back());
    }
    ownsTPEs = true;
}

void CSprite::ComputeBBox() {
    ComputeBoxByMode();
    BuildMasks();
}

// Cuts one image into frames of equal width lying side by side. It fills only the bitmaps;
// textures, entries, box and radius are left to the caller.
void CSprite::LoadStrip(IBitmapLoader* loader, bool transparentFlag, bool smoothFlag,
                        int32_t frames, bool asIs) {
    std::unique_ptr<TBitmap> image(loader && loader->GetCount() > 0 ? loader->CreateBitmap(0)
                                                                     : nullptr);
    // Comes before the assignments below so that it cannot undo them.
    Clear();
    transparent = transparentFlag;
    smooth = smoothFlag;
    frameCount = frames;
    if (!image) {
        RunnerConsole->Output("CSprite::LoadStrip :: Unable to load sprite data\n");
        frameCount = 0;
        return;
    }
    if (frameCount <= 0) frameCount = 1;
    // Integer division drops leftover columns: 100 pixels in 3 frames gives a width of 33, and the
    // last column is unused. More frames than pixels gives 0.
    width = image->GetWidth() / frameCount;
    height = image->GetHeight();
    CBitmap32 strip;
    if (asIs)
        strip.InitFromBitmap(image.get(), false, false);
    else
        strip.InitFromAnyBitmap(image.get(), transparent, smooth);
    for (int32_t i = 0; i < frameCount; ++i) {
        auto* frame = new CBitmap32();
        // With a width of 33, frame 2 starts at column 66. When the strip is invalid or the width
        // is 0, the empty bitmap is still added, so the list matches frameCount.
        if (strip.IsValid() && width > 0) frame->InitFromPart(strip, i * width, 0, width, height);
        bitmaps.push_back(frame);
    }
}

// The pixels stay the caller's, who frees them after this returns. LoadStrip goes first because it
// clears the sprite; textures need the bitmaps and preload, and page entries need the texture ids.
bool CSprite::LoadFromImage(const uint8_t* pixels, int32_t w, int32_t h, int32_t frames,
                            int32_t collision, bool transparentFlag, bool smoothFlag,
                            int32_t xorigin, int32_t yorigin, bool asIs) {
    std::unique_ptr<BitmapLoader> loader(BitmapLoader::Create(pixels, w, h));
    LoadStrip(loader.get(), transparentFlag, smoothFlag, frames, asIs);
    bboxMode = BBOX_MODE_AUTOMATIC;
    preload = true;
    collisionKind = collision;
    xOrigin = xorigin;
    yOrigin = yorigin;
    CreateFrameTextures();
    CreateFrameTPEs();
    ComputeBBox();
    ComputeCullRadius();
    return true;
}

bool CSprite::LoadFromFile(const char* name, int32_t frames, int32_t collision,
                           bool transparentFlag, bool smoothFlag, int32_t xorigin,
                           int32_t yorigin, bool asIs) {
    const size_t length = std::strlen(name);
    // The length test keeps the pointer inside the name: "a.json" has 6 characters, so the
    // comparison starts at offset 1. Case is ignored.
    if (length > 4 && strcasecmp(name + length - 5, ".json") == 0) {
        auto skeleton = std::make_unique<CSkeletonSprite>(name);
        // An invalid skeleton is deleted by its unique_ptr, and the same file is then tried as an
        // image.
        if (skeleton->IsValid()) {
            TakeSkeleton(skeleton.release());
            return true;
        }
    }
    int32_t size = 0;
    LoadSaveBytes bytes(LoadSave_ReadAreaFile(name, &size));
    return bytes && LoadFromBytes(bytes.get(), uint32_t(size), frames, collision, transparentFlag,
                                  smoothFlag, xorigin, yorigin, asIs);
}

// The format is chosen by the leading bytes, not by a file name, and each length test comes before
// the bytes it covers are read. Unrecognised or undecodable data returns false before the sprite
// is cleared.
bool CSprite::LoadFromBytes(const uint8_t* data, uint32_t n, int32_t frames, int32_t collision,
                            bool transparentFlag, bool smoothFlag, int32_t xorigin,
                            int32_t yorigin, bool asIs) {
    int32_t w = 0, h = 0;
    bool loaded = false;
    if (n >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) {
        if (uint8_t* pixels = ReadJPEG(data, n, &w, &h)) {
            loaded = LoadFromImage(pixels, w, h, frames, collision, transparentFlag, smoothFlag,
                                   xorigin, yorigin, asIs);
            ReadJPEG_FreePixels(pixels);
        }
    } else if (n >= 4 && std::memcmp(data, "GIF8", 4) == 0) {
        if (uint8_t* pixels = ReadGIF(data, n, &w, &h, false, false)) {
            loaded = LoadFromImage(pixels, w, h, frames, collision, transparentFlag, smoothFlag,
                                   xorigin, yorigin, asIs);
            ReadGIF_FreePixels(pixels);
        }
    } else if (n >= 4 && data[0] == 0x89 && std::memcmp(data + 1, "PNG", 3) == 0) {
        if (const uint8_t* pixels = ReadPNGFromMemory(data, n, &w, &h, false)) {
            loaded = LoadFromImage(pixels, w, h, frames, collision, transparentFlag, smoothFlag,
                                   xorigin, yorigin, asIs);
            // Must wait until LoadFromImage is done with the pixels, as in the JPEG and GIF
            // branches, each of which has its own release call.
            ReadPNG_FreeDecoder();
        }
    } else if (Image_GetKind(data, n) == IMAGE_KIND_ASTC) {
        // The frame count and asIs are not passed on, because this path makes a single frame of
        // the whole image.
        loaded = LoadAstc(data, n, collision, transparentFlag, smoothFlag, xorigin, yorigin);
    }
    return loaded;
}

bool CSprite::LoadAstc(const uint8_t* data, uint32_t n, int32_t collision, bool transparentFlag,
                       bool smoothFlag, int32_t xorigin, int32_t yorigin) {
    int32_t w = 0, h = 0;
    // Checked before Clear, so a bad header or a refused size leaves the old sprite intact.
    if (!ASTC_GetSize(data, n, &w, &h) || !Image_SizeAllowed(w, h)) return false;
    Clear();
    transparent = transparentFlag;
    smooth = smoothFlag;
    frameCount = 1;
    width = w;
    height = h;
    // An empty bitmap holds the frame's place. The texture is made from the file data below, so
    // CreateFrameTextures, which works from bitmaps, is not used.
    bitmaps.push_back(new CBitmap32());
    bboxMode = BBOX_MODE_AUTOMATIC;
    preload = true;
    collisionKind = collision;
    xOrigin = xorigin;
    yOrigin = yorigin;
    // The texture keeps a copy of the file, which it decodes when it is first made resident.
    auto* copy = static_cast<uint8_t*>(MM_ALLOC(n, false));
    std::memcpy(copy, data, n);
    const int32_t id = GR_Texture_CreateFromFileData(copy, n);
    // The texture takes over the copy only on success; otherwise it is freed here.
    if (id < 0) MM_FREE(copy);
    // Stored even when negative, because CreateFrameTPEs makes one entry per id; FreeTextures
    // skips such ids.
    textureIds.push_back(id);
    if (id >= 0) GR_Texture_Preload(id);
    CreateFrameTPEs();
    ComputeBBox();
    ComputeCullRadius();
    return true;
}
