// The load manager's queues, pump, group operations, searches, cancels and job callbacks.
#include "runner/gfx/pages/texture_load_manager.h"

#include "runner/core/memory/memory_manager.h"
#include "runner/core/system/console.h"
#include "runner/gfx/pages/image_load_request.h"
#include "runner/gfx/pages/texture_groups.h"
#include "runner/gfx/textures/texture_table.h"
#include "runner/gfx/vertex/vertex_batch.h"

#include <cstdio>

// Runs texture, image and group loads as three queues of requests, each a small state machine that
// Update moves one step at a time. Jobs report back through the callbacks, which find their
// request by id, attach the data and set the next state. Cancelling only marks requests; they
// leave a queue when Update sees their end state. One mutex guards the queues, and it must allow
// the same thread to lock it again, because locked code calls searches and cancels that lock too.
TextureLoadManager* g_TextureLoadManager = nullptr;
int32_t g_TextureDebugMessages = 0;

namespace {

// Wraps from INT32_MAX to 0 instead of overflowing, so a counter that starts at zero or above
// never yields -1, which stands for no request.
int32_t NextId(int32_t& counter) {
    const int32_t id = counter;
    counter = counter == INT32_MAX ? 0 : counter + 1;
    return id;
}

bool PageOfGroup(const TextureGroupInfo& group, int32_t textureId) {
    for (int32_t id : group.textures)
        if (id == textureId) return true;
    return false;
}

void ReportTexture(const char* what, int32_t textureId, int32_t width, int32_t height) {
    // Leaves before the group search, which walks the pages of the groups, so silent runs don't
    // pay for it.
    if (g_TextureDebugMessages == 0) return;
    const TextureGroupInfo* group = TextureGroup_FindByTexture(textureId);
    if (group)
        RunnerConsole->Output("%s - Group: \"%s\", Texture ID: %d, Width: %d, Height %d\n", what,
                              group->name, textureId, width, height);
    else if (g_TextureDebugMessages > 1)
        RunnerConsole->Output("%s - Group: None, Texture ID: %d, Width: %d, Height %d\n", what,
                              textureId, width, height);
}

// Gives every queued request one step; one that reached its end state leaves the queue.
template <typename Request, typename Step, typename Free>
void StepQueue(RequestQueue<Request>& queue, int32_t ended, Step step, Free free) {
    for (Request* request = queue.head; request;) {
        // The successor is read before the step because the request may be unlinked and deleted
        // below. A step must therefore not free the request that follows it.
        Request* next = request->next;
        step(request);
        // Tested right after the step, so a request that ends now is removed in the same pass.
        if (request->state == ended) {
            queue.Unlink(request);
            free(request);
        }
        request = next;
    }
}

} // namespace

void TextureLoadManager_Create() {
    if (!g_TextureLoadManager) g_TextureLoadManager = new TextureLoadManager();
    g_TextureLoadManager->InitMutex();
}

// Takes no lock and deletes the mutex last, so no job or other thread may still be using the
// manager. Unlike the normal removal in Update, it must also free file data and pixels, since
// requests can be dropped here in any state.
TextureLoadManager::~TextureLoadManager() {
    while (TextureLoadRequest* request = textures.head) {
        textures.Unlink(request);
        delete[] request->fileName;
        MM_FREE(request->fileData);
        MM_FREE(request->pixels);
        delete request;
    }
    while (ImageLoadRequest* request = images.head) {
        images.Unlink(request);
        delete request;
    }
    while (GroupLoadRequest* request = groups.head) {
        groups.Unlink(request);
        delete request;
    }
    delete m_mutex;
}

void TextureLoadManager::InitMutex() {
    if (!m_mutex) m_mutex = new Mutex("TextureLoadMutex");
}

void TextureLoadManager::Lock() {
    if (m_mutex) m_mutex->Lock();
}

void TextureLoadManager::Unlock() {
    if (m_mutex) m_mutex->Unlock();
}

int32_t TextureLoadManager::NextTextureRequestId() {
    return NextId(m_nextTextureId);
}

int32_t TextureLoadManager::NextGroupRequestId() {
    return NextId(m_nextGroupId);
}

// Textures go first and groups last, so a group's step can see what its pages reached in the same
// pass. The lock is dropped between queues, which gives waiting callbacks a chance to get in.
void TextureLoadManager::Update() {
    Lock();
    StepQueue(
        textures, TEXTURE_REQUEST_ENDED,
        [this](TextureLoadRequest* r) { ProcessTextureRequest(r, true); },
        [](TextureLoadRequest* r) {
            // Only the name and the request are freed here, so file data and pixels must be
            // released or handed on before the request reaches its end state.
            delete[] r->fileName;
            delete r;
        });
    Unlock();
    Lock();
    StepQueue(
        images, IMAGE_REQUEST_ENDED, [this](ImageLoadRequest* r) { ProcessImageRequest(r, true); },
        [](ImageLoadRequest* r) { delete r; });
    Unlock();
    Lock();
    StepQueue(
        groups, GROUP_REQUEST_ENDED, [this](GroupLoadRequest* r) { ProcessGroupRequest(r, true); },
        [](GroupLoadRequest* r) { delete r; });
    Unlock();
}

bool TextureLoadManager::LoadGroup(int32_t index, bool upload, bool asyncLoad) {
    TextureGroupInfo* group = TextureGroup_Get(index);
    if (!group) {
        RunnerConsole->Output(
            "TextureLoadManager::LoadGroup(): Texture group with index %d not found\n", index);
        return false;
    }
    // A default group counts as success although nothing is loaded, so the script gets 0 along
    // with the message.
    if (group->loadType == TEXTURE_GROUP_DEFAULT) {
        RunnerConsole->Output("TextureLoadManager::LoadGroup(): Only dynamic groups can be loaded "
                              "with texturegroup_load() - \"%s\" is of type Default\n",
                              group->name);
        return true;
    }
    // Without upload, having textures is enough; with upload, the pages must be resident as well.
    if (group->loaded && (!upload || group->fetched)) return true;
    Lock();
    // A request without upload doesn't satisfy a call that wants it: if only such a one is queued,
    // the search gives -1 and a second request is made.
    const bool queued = FindGroupRequest(index, upload) >= 0;
    Unlock();
    if (queued) return false;
    auto* request = new GroupLoadRequest();
    request->id = NextGroupRequestId();
    request->group = index;
    request->upload = upload;
    const bool result = ProcessGroupRequest(request, asyncLoad);
    // An asynchronous request is left to the queue and must not be touched or deleted after this.
    // A synchronous one is finished and belongs to this method, which then judges success by the
    // group's flags.
    if (asyncLoad) return result;
    delete request;
    return group->loaded && (!upload || group->fetched);
}

bool TextureLoadManager::UnloadGroup(int32_t index) {
    TextureGroupInfo* group = TextureGroup_Get(index);
    if (!group) {
        RunnerConsole->Output(
            "TextureLoadManager::UnloadGroup(): Texture group with index %d not found\n", index);
        return false;
    }
    if (group->loadType == TEXTURE_GROUP_DEFAULT) {
        RunnerConsole->Output(
            "TextureLoadManager::UnloadGroup(): Texture group %s is in WAD and can't be unloaded\n",
            group->name);
        return false;
    }
    CancelGroup(index, true);
    // Vertices already batched may still refer to these textures, so they are drawn before the
    // textures are freed.
    VertexBuilder_Flush();
    for (int32_t id : group->textures)
        if (GR_Texture_GetEntry(id)) GR_Texture_Free(id);
    // The flags are derived from the rows, so this must follow the freeing.
    TextureGroup_UpdateStatus(index);
    return true;
}

// The lock is released before the pointer is returned, so a caller that uses the request must hold
// the lock around both, as OnFileRead does.
TextureLoadRequest* TextureLoadManager::FindTextureRequest(int32_t id) {
    Lock();
    TextureLoadRequest* request = textures.Find([id](const auto& r) { return r.id == id; });
    Unlock();
    return request;
}

TextureLoadRequest* TextureLoadManager::FindTextureRequestFor(int32_t textureId, bool upload) {
    Lock();
    // With upload set, only an uploading request matches; without it, either kind does.
    TextureLoadRequest* request = textures.Find(
        [&](const auto& r) { return r.textureId == textureId && (!upload || r.upload); });
    Unlock();
    return request;
}

int32_t TextureLoadManager::FindGroupRequest(int32_t group, int32_t upload) {
    Lock();
    const GroupLoadRequest* request =
        groups.Find([&](const auto& r) { return r.group == group && (!upload || r.upload); });
    // Copies the id while locked instead of handing out the pointer, so the caller can check later
    // whether the request is still queued.
    const int32_t id = request ? request->id : -1;
    Unlock();
    return id;
}

bool TextureLoadManager::GroupRequestQueued(int32_t id) {
    Lock();
    const GroupLoadRequest* request = groups.Find([id](const auto& r) { return r.id == id; });
    Unlock();
    return request != nullptr;
}

ImageLoadRequest* TextureLoadManager::FindImageRequest(int32_t id) {
    Lock();
    ImageLoadRequest* request = images.Find([id](const auto& r) { return r.id == id; });
    Unlock();
    return request;
}

void TextureLoadManager::CancelTexture(int32_t textureId, bool withGroup) {
    Lock();
    for (TextureLoadRequest* request = textures.head; request; request = request->next) {
        // The walk goes on after a match, because more than one request may exist for the same
        // texture.
        if (request->textureId != textureId) continue;
        request->cancelled = 1;
        // A request without a row has no known group, so only the request itself is marked.
        if (!withGroup || !request->row) continue;
        for (GroupLoadRequest* group = groups.head; group; group = group->next)
            if (group->group == request->row->group) group->cancelled = 1;
    }
    Unlock();
}

void TextureLoadManager::CancelGroup(int32_t group, bool withPages) {
    Lock();
    for (GroupLoadRequest* request = groups.head; request; request = request->next)
        if (request->group == group) CancelGroupRequest(request, withPages);
    Unlock();
}

void TextureLoadManager::CancelGroupRequest(GroupLoadRequest* request, bool withPages) {
    // Marked even when the group no longer exists in the table; the pages can be matched only
    // through the group's list.
    request->cancelled = 1;
    const TextureGroupInfo* group = TextureGroup_Get(request->group);
    if (!withPages || !group) return;
    Lock();
    for (TextureLoadRequest* page = textures.head; page; page = page->next)
        if (PageOfGroup(*group, page->textureId)) page->cancelled = 1;
    Unlock();
}

void TextureLoadManager::CancelImageRequest(int32_t spriteIndex) {
    Lock();
    for (ImageLoadRequest* request = images.head; request; request = request->next)
        if (request->spriteIndex == spriteIndex) request->cancelled = 1;
    Unlock();
}

// Takes over the buffer in every case: it goes to the request or is freed.
void TextureLoadManager::OnFileRead(uint8_t* data, int32_t size, int64_t requestId) {
    TextureLoadManager* manager = g_TextureLoadManager;
    manager->Lock();
    TextureLoadRequest* request = manager->FindTextureRequest(int32_t(requestId));
    if (!request) {
        // The request ended while the file was being read, so nobody else is left to free the
        // data.
        MM_FREE(data);
    } else if (data && size > 0) {
        request->fileData = data;
        request->fileSize = size;
        // The state changes last, after the data and size are in place, because it tells the next
        // step what it may read. Uploading requests go on to decoding, the others use the file
        // data as it is.
        request->state.exchange(request->upload ? TEXTURE_REQUEST_START_DECODE
                                                : TEXTURE_REQUEST_FROM_FILE);
    } else {
        // An empty file counts as a failed read, like missing data.
        MM_FREE(data);
        request->state.exchange(TEXTURE_REQUEST_NOT_READ);
    }
    manager->Unlock();
}

void TextureLoadManager::OnDecodeDone(uint8_t* pixels, int32_t width, int32_t height,
                                      int64_t requestId) {
    TextureLoadManager* manager = g_TextureLoadManager;
    manager->Lock();
    TextureLoadRequest* request = manager->FindTextureRequest(int32_t(requestId));
    if (!request) {
        // As with file data, pixels for a request that is gone are freed here.
        MM_FREE(pixels);
    } else if (pixels) {
        request->pixels = pixels;
        request->pixelWidth = width;
        request->pixelHeight = height;
        request->state.exchange(TEXTURE_REQUEST_FROM_PIXELS);
    } else {
        request->state.exchange(TEXTURE_REQUEST_NOT_DECODED);
    }
    manager->Unlock();
}

// Page 4 without a group gives "texture_4.vvtex". File number 2 of a group "level1" with extension
// ".png" gives "level1_2.png", or "tex/level1_2.png" if its directory is "tex". A name longer than
// the capacity is cut short and still terminated.
void TextureLoadManager_FileName(const TextureRecord& row, char* out, size_t capacity) {
    const TextureGroupInfo* group = TextureGroup_Get(row.group);
    if (!group)
        std::snprintf(out, capacity, "texture_%d.vvtex", row.pageIndex);
    else if (group->directory && *group->directory)
        std::snprintf(out, capacity, "%s/%s_%d%s", group->directory, group->name,
                      int32_t(row.groupFileNumber), group->extension);
    else
        std::snprintf(out, capacity, "%s_%d%s", group->name, int32_t(row.groupFileNumber),
                      group->extension);
}

void Texture_ReportUnpacked(int32_t textureId, int32_t width, int32_t height) {
    ReportTexture("Texture unpacked", textureId, width, height);
}

void Texture_ReportFlushed(int32_t textureId, int32_t width, int32_t height) {
    ReportTexture("Texture flushed", textureId, width, height);
}
