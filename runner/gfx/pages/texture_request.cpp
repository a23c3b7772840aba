// The state machines of page and group requests: find and read the page's file, decode it on
// a worker, make the texture, make it resident; a group request waits for its pages.
#include "runner/gfx/pages/texture_groups.h"
#include "runner/gfx/pages/texture_load_manager.h"
#include "runner/gfx/textures/gpu_texture.h"
#include "runner/gfx/textures/texture_image.h"
#include "runner/gfx/textures/texture_table.h"

#include "runner/core/memory/memory_manager.h"
#include "runner/core/system/console.h"
#include "runner/data/files/load_save.h"

#include <cstring>

namespace {

// Drives page and group requests one state per step. A page goes from finding its file, through an
// optional read and decode on a worker, to making its texture and making it resident, and then
// ends; each ending refreshes the status of the page's group. A group request starts a request for
// each of its pages and then only watches the group's flags. Asynchronous requests wait in the
// manager's queues and move one step per call, while synchronous ones run to their end inside the
// call.
constexpr size_t kFileNameCapacity = 260;
constexpr uint32_t kDeferredImageMagic = 0x5CA1AB13;

// A borrowed texture does not count, so a row that shows one still goes on to load its own.
bool OwnTexture(const TextureRecord* row) {
    return row && row->gpu && !row->borrowed;
}

// Clears the pointer and size too, because later steps take a null fileData to mean there is
// nothing to decode.
void FreeData(TextureLoadRequest* request) {
    MM_FREE(request->fileData);
    request->fileData = nullptr;
    request->fileSize = 0;
}

void FreePixels(TextureLoadRequest* request) {
    MM_FREE(request->pixels);
    request->pixels = nullptr;
}

// Marks the row at once, but the group learns of it only in the next step, when StepTexture
// handles NOT_READ.
void Fail(TextureLoadRequest* request) {
    if (request->row) request->row->failed = -1;
    request->state = TEXTURE_REQUEST_NOT_READ;
}

// The page already has its texture: resident next, or done.
void AlreadyLoaded(TextureLoadRequest* request) {
    request->state = request->upload ? TEXTURE_REQUEST_MAKE_RESIDENT : TEXTURE_REQUEST_DONE;
}

// The job carries the request's id in its pointer argument, not the request's address, so nothing
// here touches a request from the worker.
void FileRead(uint8_t* data, int32_t size, void* argument) {
    TextureLoadManager::OnFileRead(data, size, reinterpret_cast<intptr_t>(argument));
}

void DecodeDone(uint8_t* pixels, int32_t width, int32_t height, uint64_t user) {
    TextureLoadManager::OnDecodeDone(pixels, width, height, int64_t(user));
}

// A kind without a case becomes UNKNOWN, which makes StartDecode skip the worker and leave the
// data to MakeTexture.
int32_t RequestKind(ImageKind kind) {
    switch (kind) {
    case IMAGE_KIND_PNG:
        return TEXTURE_FILE_PNG;
    case IMAGE_KIND_QOIF:
        return TEXTURE_FILE_QOIF;
    case IMAGE_KIND_GIF:
        return TEXTURE_FILE_GIF;
    case IMAGE_KIND_JPEG:
        return TEXTURE_FILE_JPEG;
    default:
        return TEXTURE_FILE_UNKNOWN;
    }
}

} // namespace

// Cancellation, a missing row and a texture that is already there are settled before any file is
// touched. A file in the save area wins over the bundled one and is read on the calling thread
// even in an asynchronous run.
void TextureLoadManager::FindFile(TextureLoadRequest* request, bool asyncRead) {
    TextureRecord* row = request->row;
    if (request->cancelled) {
        request->state = TEXTURE_REQUEST_CANCELLED;
        return;
    }
    if (!row) {
        request->state = TEXTURE_REQUEST_NO_ROW;
        return;
    }
    if (OwnTexture(row)) {
        AlreadyLoaded(request);
        return;
    }
    // The name may be left from an earlier pass; the buffer belongs to the request and must be
    // freed with it.
    delete[] request->fileName;
    request->fileName = new char[kFileNameCapacity];
    TextureLoadManager_FileName(*row, request->fileName, kFileNameCapacity);
    uint8_t* data = nullptr;
    int32_t size = 0;
    if (LoadSave_SaveFileExists(request->fileName)) {
        data = LoadSave_ReadSaveFile(request->fileName, &size);
    } else if (asyncRead) {
        // Set before the read starts: its callback runs on a worker and may move the state on
        // before this call returns, and a later store would overwrite that.
        request->state = TEXTURE_REQUEST_READING;
        if (!LoadSave_ReadBundleFileAsync(request->fileName, FileRead,
                                          reinterpret_cast<void*>(intptr_t(request->id))))
            Fail(request);
        return;
    } else {
        data = LoadSave_ReadBundleFile(request->fileName, &size);
    }
    // An empty file counts as a failed read.
    if (!data || size <= 0) {
        MM_FREE(data);
        Fail(request);
        return;
    }
    request->fileData = data;
    request->fileSize = size;
    // Only an asynchronous request with upload set is decoded on a worker. The others build their
    // texture straight from the file data.
    request->state =
        asyncRead && request->upload ? TEXTURE_REQUEST_START_DECODE : TEXTURE_REQUEST_FROM_FILE;
}

// The file data stays with the request after the job starts, since the worker reads it and
// MakeTexture later hands it to the texture. It must not be freed while the state is DECODING.
void TextureLoadManager::StartDecode(TextureLoadRequest* request) {
    if (request->cancelled) {
        FreeData(request);
        request->state = TEXTURE_REQUEST_CANCELLED;
        return;
    }
    if (OwnTexture(request->row)) {
        FreeData(request);
        AlreadyLoaded(request);
        return;
    }
    if (!request->fileData) {
        Fail(request);
        return;
    }
    const uint32_t size = uint32_t(request->fileSize);
    const ImageKind kind = Image_GetKind(request->fileData, size);
    request->imageKind = RequestKind(kind);
    if (request->imageKind != TEXTURE_FILE_UNKNOWN) {
        // As with the read, the state is stored before the job can finish. If the job cannot be
        // started, the request falls back to making the texture from the file data.
        request->state = TEXTURE_REQUEST_DECODING;
        if (!TextureImage_DecodeAsync(kind, request->fileData, size, DecodeDone,
                                      uint64_t(request->id)))
            request->state = TEXTURE_REQUEST_FROM_FILE;
        return;
    }
    // The magic only changes the recorded kind; both outcomes continue with FROM_FILE.
    if (TextureImage_Magic(request->fileData, size) == kDeferredImageMagic)
        request->imageKind = TEXTURE_FILE_OTHER;
    request->state = TEXTURE_REQUEST_FROM_FILE;
}

// Each early exit releases the buffers the request still holds. With fromPixels the texture is
// still created from the file data, and the decoded pixels are then used to prepare it.
void TextureLoadManager::MakeTexture(TextureLoadRequest* request, bool fromPixels) {
    if (request->cancelled) {
        FreeData(request);
        FreePixels(request);
        request->state = TEXTURE_REQUEST_CANCELLED;
        return;
    }
    // A request gets this far only through FindFile, which turns away one without a row, so the
    // row is used below without a null check.
    TextureRecord* row = request->row;
    if (OwnTexture(row)) {
        FreeData(request);
        FreePixels(request);
        if (fromPixels)
            request->state = TEXTURE_REQUEST_DONE;
        else
            AlreadyLoaded(request);
        return;
    }
    if (!request->fileData) {
        FreePixels(request);
        Fail(request);
        return;
    }
    if (g_TextureDebugMessages)
        RunnerConsole->Output("Loaded texture - %s - %d(%08x)\n", request->fileName,
                              request->fileSize, uint32_t(request->fileSize));
    TextureImageInfo info;
    GPUTexture* texture = GR_Texture_CreateFromImageData(
        request->fileData, uint32_t(request->fileSize), &info, SURFACE_FORMAT_RGBA8UNORM, false);
    if (!texture) {
        // Data that makes no texture counts as a page that could not be read.
        FreeData(request);
        FreePixels(request);
        Fail(request);
        return;
    }
    request->fileData = nullptr; // the texture owns it now
    texture->textureId = request->textureId;
    // From here OwnTexture is true for the row, so other requests for the same page stop early.
    // The sizes now come from the real texture instead of the page record; a width of 1024 gives
    // invWidth 1/1024.
    row->gpu = texture;
    row->borrowed = 0;
    row->width = row->imageWidth = int16_t(texture->width);
    row->height = row->imageHeight = int16_t(texture->height);
    row->invWidth = 1.0f / float(texture->width);
    row->invHeight = 1.0f / float(texture->height);
    if (!fromPixels) {
        AlreadyLoaded(request);
        return;
    }
    // This takes the place of the MAKE_RESIDENT step, so the request goes directly to DONE.
    GR_Texture_PrepareWithData(texture, request->pixels, request->pixelWidth, request->pixelHeight);
    FreePixels(request);
    request->state = TEXTURE_REQUEST_DONE;
}

// Returns true only on the step that ends a finished or cancelled request; every other step,
// including the one that ends a failure, returns false. Callers must therefore look at the state,
// not the answer, to know whether a request has ended.
bool TextureLoadManager::StepTexture(TextureLoadRequest* request, bool asyncRun) {
    TextureRecord* row = request->row;
    switch (request->state.load()) {
    case TEXTURE_REQUEST_FIND_FILE:
        FindFile(request, asyncRun);
        break;
    case TEXTURE_REQUEST_START_DECODE:
        StartDecode(request);
        break;
    case TEXTURE_REQUEST_FROM_FILE:
        MakeTexture(request, false);
        break;
    case TEXTURE_REQUEST_FROM_PIXELS:
        MakeTexture(request, true);
        break;
    case TEXTURE_REQUEST_MAKE_RESIDENT:
        // Checked again because frames can pass between steps and the row may have changed
        // meanwhile.
        if (!request->cancelled && OwnTexture(row)) GR_Texture_Prepare(row->gpu);
        request->state = request->cancelled ? TEXTURE_REQUEST_CANCELLED : TEXTURE_REQUEST_DONE;
        break;
    case TEXTURE_REQUEST_DONE:
    case TEXTURE_REQUEST_CANCELLED:
        // The row has its final contents by now, so the group's status is worked out from them
        // before the request ends.
        if (row) TextureGroup_UpdateStatus(row->group);
        request->state = TEXTURE_REQUEST_ENDED;
        return true;
    case TEXTURE_REQUEST_NO_ROW:
    case TEXTURE_REQUEST_NOT_READ:
    case TEXTURE_REQUEST_NOT_DECODED:
        // NO_ROW arrives here with a null row, so there is no group to refresh.
        if (row) {
            row->failed = -1;
            TextureGroup_UpdateStatus(row->group);
        }
        request->state = TEXTURE_REQUEST_ENDED;
        return false;
    default: // waiting for a job, or ended
        break;
    }
    return false;
}

// The first call looks up the row. An asynchronous request is then only queued and takes its first
// real step on a later call; a synchronous one never enters the queue, so the caller keeps it.
bool TextureLoadManager::ProcessTextureRequest(TextureLoadRequest* request, bool asyncRun) {
    if (request->state == TEXTURE_REQUEST_NEW) {
        request->row = GR_Texture_GetEntry(request->textureId);
        request->state = request->row ? TEXTURE_REQUEST_FIND_FILE : TEXTURE_REQUEST_NO_ROW;
        if (asyncRun) {
            // The lock covers the relinking because job callbacks run on other threads.
            Lock();
            textures.Append(request);
            Unlock();
            return true;
        }
    }
    if (asyncRun) return StepTexture(request, true);
    // A synchronous run never waits for a job: it reads and decodes on this thread.
    bool answer = false;
    // READING and DECODING are left unchanged by StepTexture, so the loop depends on never
    // entering them: FindFile reads directly when not asynchronous, and START_DECODE is replaced
    // by FROM_FILE.
    while (request->state != TEXTURE_REQUEST_ENDED) {
        if (request->state == TEXTURE_REQUEST_START_DECODE)
            request->state = TEXTURE_REQUEST_FROM_FILE;
        answer = StepTexture(request, false);
    }
    return answer;
}

// The checks run in order of weight: cancelled, then no such group, then a failed page, then
// success. With upload 0 the loaded flag is enough; with upload 1 the group must be fetched as
// well, and until then the request stays in WAITING.
bool TextureLoadManager::StepGroup(GroupLoadRequest* request) {
    const TextureGroupInfo* group = TextureGroup_Get(request->group);
    switch (request->state.load()) {
    case GROUP_REQUEST_WAITING:
        if (request->cancelled)
            request->state = GROUP_REQUEST_CANCELLED;
        else if (!group)
            request->state = GROUP_REQUEST_INVALID;
        else if (group->failed)
            request->state = GROUP_REQUEST_PAGE_FAILED;
        else if (group->loaded && (!request->upload || group->fetched))
            request->state = GROUP_REQUEST_DONE;
        break;
    case GROUP_REQUEST_DONE:
    case GROUP_REQUEST_CANCELLED:
        request->state = GROUP_REQUEST_ENDED;
        return true;
    case GROUP_REQUEST_INVALID:
    case GROUP_REQUEST_PAGE_FAILED:
        request->state = GROUP_REQUEST_ENDED;
        return false;
    default:
        break;
    }
    return false;
}

// The first call creates one page request for each texture id that has a row. Page requests
// inherit the group's upload setting and run in the same mode as the group request.
bool TextureLoadManager::ProcessGroupRequest(GroupLoadRequest* request, bool asyncRun) {
    if (request->state == GROUP_REQUEST_NEW) {
        const TextureGroupInfo* group = TextureGroup_Get(request->group);
        if (group) {
            for (int32_t id : group->textures) {
                if (!GR_Texture_GetEntry(id)) continue;
                auto* page = new TextureLoadRequest();
                page->id = NextTextureRequestId();
                page->textureId = id;
                page->upload = request->upload;
                ProcessTextureRequest(page, asyncRun);
                // A queued page now belongs to the manager. A synchronous one has ended, with its
                // file data and pixels freed or handed over, so only the name and the request
                // itself remain to be deleted.
                if (asyncRun) continue;
                delete[] page->fileName;
                delete page;
            }
        }
        // Set before the request is queued, so the pump never meets a group request in its NEW
        // state.
        request->state = group ? GROUP_REQUEST_WAITING : GROUP_REQUEST_INVALID;
        if (asyncRun) {
            Lock();
            groups.Append(request);
            Unlock();
            return true;
        }
    }
    // When all pages succeeded, the synchronous run goes WAITING, DONE, ENDED and answers true; a
    // request that stays in WAITING makes it answer false.
    if (asyncRun) return StepGroup(request);
    // Synchronous: every page has run to its end; a group still waiting then cannot finish.
    return Request_RunToEnd(request, GROUP_REQUEST_ENDED,
                            [this](GroupLoadRequest* r) { return StepGroup(r); });
}
