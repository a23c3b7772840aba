// Skeletons read in the background: every file goes into the image request, and the read or
// decode that completes a step moves the request on. Requests are looked up by id under the
// texture load manager's lock, so a request that ended meanwhile only frees what arrives.
#include "runner/sequence/skeleton_load.h"

#include "runner/core/memory/memory_manager.h"
#include "runner/core/system/console.h"
#include "runner/core/threads/job_manager.h"
#include "runner/data/files/load_save.h"
#include "runner/gfx/images/image_kind.h"
#include "runner/gfx/pages/image_load_request.h"
#include "runner/gfx/pages/texture_load_manager.h"
#include "runner/gfx/textures/gpu_texture.h"
#include "runner/gfx/textures/texture_image.h"
#include "runner/gfx/textures/texture_table.h"
#include "runner/sequence/skeleton_sprite.h"

namespace {

struct ManagerLock {
    ManagerLock() { g_TextureLoadManager->Lock(); }
    ~ManagerLock() { g_TextureLoadManager->Unlock(); }
    ManagerLock(const ManagerLock&) = delete;
    ManagerLock& operator=(const ManagerLock&) = delete;
};

// A request id and a page index in one callback argument.
uint64_t Pack(int32_t id, size_t page) {
    return (uint64_t(uint32_t(id)) << 32) | uint32_t(page);
}
int32_t PackedId(uint64_t packed) {
    return int32_t(uint32_t(packed >> 32));
}
size_t PackedPage(uint64_t packed) {
    return size_t(uint32_t(packed));
}

using ReadDone = void (*)(uint8_t* data, int32_t size, void* argument);

// Reads the file from the save area at once, else from the bundle in the background (at once
// when no read can be started); `done` gets the bytes, or none for a file in neither area.
void ReadFile(const std::string& path, ReadDone done, void* argument) {
    int32_t size = 0;
    if (LoadSave_SaveFileExists(path.c_str())) {
        uint8_t* bytes = LoadSave_ReadSaveFile(path.c_str(), &size);
        done(bytes, size, argument);
    } else if (!LoadSave_BundleFileExists(path.c_str())) {
        done(nullptr, 0, argument);
    } else if (!LoadSave_ReadBundleFileAsync(path.c_str(), done, argument)) {
        uint8_t* bytes = LoadSave_ReadBundleFile(path.c_str(), &size);
        done(bytes, size, argument);
    }
}

// Worker: reads the texts into the skeleton, the atlas recording its pages in the request.
void SkeletonLoad_Parse(void* argument) {
    ManagerLock lock;
    ImageLoadRequest* r = g_TextureLoadManager->FindImageRequest(int32_t(intptr_t(argument)));
    if (!r) return;
    if (!r->skeleton) {
        r->state.exchange(IMAGE_REQUEST_NO_SPRITE);
        return;
    }
    if (!r->atlasFile.bytes || !r->jsonFile.bytes) {
        r->state.exchange(IMAGE_REQUEST_LOAD_FAILED);
        return;
    }
    const bool read = r->skeleton->ReadTexts(
        reinterpret_cast<const char*>(r->jsonFile.bytes), size_t(r->jsonFile.length),
        reinterpret_cast<const char*>(r->atlasFile.bytes), size_t(r->atlasFile.length),
        r->directory, [r](CSkelAtlasPage& page, const std::string& path) {
            ImageRequestFile file;
            file.path = path;
            file.page = &page;
            r->pages.push_back(std::move(file));
        });
    if (!read) RunnerConsole->Output("Error: %s\n", r->skeleton->error.c_str());
    r->state.exchange(read ? IMAGE_REQUEST_READ_PAGES : IMAGE_REQUEST_LOAD_FAILED);
}

// Counts a text in; the last of the two queues the parse.
void TextRead(ImageRequestFile ImageLoadRequest::*file, uint8_t* bytes, int32_t size,
              void* argument) {
    ManagerLock lock;
    const auto id = int32_t(intptr_t(argument));
    ImageLoadRequest* r = g_TextureLoadManager->FindImageRequest(id);
    if (!r) {
        MM_FREE(bytes);
        return;
    }
    (r->*file).bytes = bytes;
    (r->*file).length = bytes ? size : 0;
    if (--r->pending > 0) return;
    if (!g_JobManager ||
        g_JobManager->AddJob(SkeletonLoad_Parse, argument, nullptr, -1, nullptr, 0, false) < 0)
        r->state.exchange(IMAGE_REQUEST_LOAD_FAILED);
}

void SkeletonLoad_OnAtlasRead(uint8_t* bytes, int32_t size, void* argument) {
    TextRead(&ImageLoadRequest::atlasFile, bytes, size, argument);
}

void SkeletonLoad_OnJsonRead(uint8_t* bytes, int32_t size, void* argument) {
    TextRead(&ImageLoadRequest::jsonFile, bytes, size, argument);
}

// Counts one page read or decode in; the last moves the request on.
void PageDone(ImageLoadRequest* r, int32_t next) {
    if (--r->pending == 0) r->state.exchange(next);
}

int32_t AfterReads(const ImageLoadRequest* r) {
    return r->prefetch ? IMAGE_REQUEST_DECODE_PAGES : IMAGE_REQUEST_DECODED;
}

void SkeletonLoad_OnPageRead(uint8_t* bytes, int32_t size, void* argument) {
    ManagerLock lock;
    const auto packed = uint64_t(reinterpret_cast<uintptr_t>(argument));
    ImageLoadRequest* r = g_TextureLoadManager->FindImageRequest(PackedId(packed));
    if (!r) {
        MM_FREE(bytes);
        return;
    }
    ImageRequestFile& page = r->pages[PackedPage(packed)];
    page.bytes = bytes;
    page.length = bytes ? size : 0;
    PageDone(r, AfterReads(r));
}

void SkeletonLoad_OnPageDecoded(uint8_t* pixels, int32_t width, int32_t height, uint64_t packed) {
    ManagerLock lock;
    ImageLoadRequest* r = g_TextureLoadManager->FindImageRequest(PackedId(packed));
    if (!r) {
        MM_FREE(pixels);
        return;
    }
    ImageRequestFile& page = r->pages[PackedPage(packed)];
    page.pixels = pixels;
    page.width = pixels ? width : 0;
    page.height = pixels ? height : 0;
    PageDone(r, IMAGE_REQUEST_DECODED);
}

} // namespace

bool CSkeletonSprite::LoadFilesAsync(const std::string& base, const std::string& directory,
                                     int32_t requestId) {
    ManagerLock lock;
    ImageLoadRequest* r = g_TextureLoadManager->FindImageRequest(requestId);
    if (!r) return false;
    r->skeleton = this;
    r->directory = directory;
    r->pending.store(2);
    void* argument = reinterpret_cast<void*>(intptr_t(requestId));
    ReadFile(directory + base + ".atlas", SkeletonLoad_OnAtlasRead, argument);
    ReadFile(directory + base + ".json", SkeletonLoad_OnJsonRead, argument);
    return true;
}

void SkeletonLoad_ReadPages(ImageLoadRequest* r) {
    r->state.exchange(IMAGE_REQUEST_READING_PAGES);
    // One count more than the pages, so that reads done at once cannot finish the step early.
    r->pending.store(int32_t(r->pages.size()) + 1);
    for (size_t i = 0; i < r->pages.size(); ++i)
        ReadFile(r->pages[i].path, SkeletonLoad_OnPageRead,
                 reinterpret_cast<void*>(uintptr_t(Pack(r->id, i))));
    PageDone(r, AfterReads(r));
}

void SkeletonLoad_DecodePages(ImageLoadRequest* r) {
    r->state.exchange(IMAGE_REQUEST_DECODING_PAGES);
    r->pending.store(int32_t(r->pages.size()) + 1);
    for (size_t i = 0; i < r->pages.size(); ++i) {
        const ImageRequestFile& page = r->pages[i];
        const auto length = uint32_t(page.length);
        if (!page.bytes ||
            !TextureImage_DecodeAsync(Image_GetKind(page.bytes, length), page.bytes, length,
                                      SkeletonLoad_OnPageDecoded, Pack(r->id, i)))
            PageDone(r, IMAGE_REQUEST_DECODED);
    }
    PageDone(r, IMAGE_REQUEST_DECODED);
}

void CSkeletonSprite::CreatePageTextures(ImageLoadRequest& request) {
    for (ImageRequestFile& file : request.pages) {
        auto* page = static_cast<CSkelAtlasPage*>(file.page);
        int32_t texture = -1;
        if (file.pixels) {
            texture = GR_Texture_CreateFromData(file.width, file.height, file.pixels,
                                                uint32_t(file.width) * uint32_t(file.height) * 4,
                                                SURFACE_FORMAT_RGBA8UNORM);
        } else if (file.bytes) {
            texture = GR_Texture_CreateFromFileData(file.bytes, uint32_t(file.length));
            // The texture keeps the file bytes from now on.
            if (texture >= 0) file.bytes = nullptr;
        }
        page->rendererObject = new SkeletonPageTexture{nullptr, texture};
    }
}
