// Asking for a row's page, and getting a row that can be drawn: its own texture, or a borrowed
// placeholder while the page loads.
#include "runner/gfx/pages/embedded_images.h"
#include "runner/gfx/pages/texture_groups.h"
#include "runner/gfx/pages/texture_handle.h"
#include "runner/gfx/pages/texture_load_manager.h"
#include "runner/gfx/pages/texture_page_entry.h"
#include "runner/gfx/textures/gpu_texture.h"
#include "runner/gfx/textures/texture_table.h"

#include "runner/core/system/console.h"

namespace {

// Decides whether a texture row can be drawn and, when it cannot, asks the load manager for its
// page or whole group. GR_Texture_EnsureLoaded picks the route and answers; GR_Texture_Get builds
// on it and otherwise lets the row borrow the fallback image's texture. Borrowed rows count as not
// usable, so later calls go on asking for the real page. The manager's lock is taken here just to
// search its queues and is released before a request is processed.
bool Usable(const TextureRecord& row) {
    return row.gpu && !row.borrowed;
}

// Hands a whole dynamic group to the manager unless a request with upload is queued.
bool AskForGroup(TextureLoadManager& manager, const TextureRecord& row, bool answerIfValid,
                 bool immediate) {
    // Not checked for null: the caller has already found this group and seen that it is dynamic.
    const TextureGroupInfo* group = TextureGroup_Get(row.group);
    if (group->loaded) return true;
    manager.Lock();
    // While a request is waiting, further calls for the same group add no duplicate.
    const bool queued = manager.FindGroupRequest(row.group, 1) >= 0;
    manager.Unlock();
    if (!queued) {
        auto* request = new GroupLoadRequest();
        request->id = manager.NextGroupRequestId();
        request->group = row.group;
        const bool async = !immediate && manager.async;
        manager.ProcessGroupRequest(request, async);
        // A queued request is left to the manager; one run to its end here is freed here.
        if (!async) delete request;
    }
    // Checked again because a synchronous run may have given the row its texture by now.
    return Usable(row) || answerIfValid;
}

// Hands the page to the manager unless a request with upload is queued for it.
bool AskForPage(TextureLoadManager& manager, int32_t id, const TextureRecord& row,
                bool answerIfValid, bool immediate) {
    if (Usable(row)) return true;
    manager.Lock();
    const bool queued = manager.FindTextureRequestFor(id, true) != nullptr;
    manager.Unlock();
    if (!queued) {
        auto* request = new TextureLoadRequest();
        request->id = manager.NextTextureRequestId();
        request->textureId = id;
        const bool async = !immediate && manager.async;
        manager.ProcessTextureRequest(request, async);
        if (!async) {
            // The name is a separate array, so deleting the request alone would leak it.
            delete[] request->fileName;
            delete request;
        }
    }
    return Usable(row) || answerIfValid;
}

// The row borrows the texture of another row when that one can be drawn.
TextureRecord* Borrow(TextureRecord* row, int32_t fromId, bool answerIfValid) {
    // Forced, so the lender's page is asked for even with autoLoad off.
    if (!GR_Texture_EnsureLoaded(fromId, answerIfValid, true, false, false)) return nullptr;
    const TextureRecord* from = GR_Texture_GetEntry(fromId);
    if (!from || !Usable(*from)) return nullptr;
    row->gpu = from->gpu;
    // Two rows now share one GPU texture, and the flag marks the one that does not own it.
    row->borrowed = 1;
    return row;
}

} // namespace

bool GR_Texture_EnsureLoaded(int32_t id, bool answerIfValid, bool force, bool immediate,
                             bool wholeGroup) {
    TextureRecord* row = GR_Texture_GetEntry(id);
    if (!row) return false;
    TextureLoadManager* manager = g_TextureLoadManager;
    // Nothing is requested on this path; with answerIfValid an existing row gets true even without
    // pixels.
    if (!manager || (!force && !row->builtinGroup && !manager->autoLoad))
        return Usable(*row) || answerIfValid;
    const TextureGroupInfo* group = TextureGroup_Get(row->group);
    // A row without a group, or in a group of another load type, has just its own page loaded.
    if (wholeGroup && group && group->loadType == TEXTURE_GROUP_DYNAMIC)
        return AskForGroup(*manager, *row, answerIfValid, immediate);
    return AskForPage(*manager, id, *row, answerIfValid, immediate);
}

TextureRecord* GR_Texture_Get(int32_t id, bool answerIfValid, bool force, bool immediate,
                              bool wholeGroup) {
    TextureRecord* row = GR_Texture_GetEntry(id);
    if (!row) return nullptr;
    if (GR_Texture_EnsureLoaded(id, answerIfValid, force, immediate, wholeGroup)) return row;
    // EnsureLoaded answers true for a usable row on every path, so this is reached only if the row
    // gained its texture after that answer.
    if (row->gpu && !row->borrowed) {
        RunnerConsole->Output("State error for texture %d\n", id);
        return row;
    }
    const EmbeddedImage* fallback = EmbeddedImages_Fallback();
    // The fallback's own row cannot borrow from itself.
    if (fallback && fallback->entry && fallback->entry->texture != id)
        return Borrow(row, fallback->entry->texture, false);
    return nullptr;
}

float GR_Texture_GetUVWidth(int64_t handle) {
    int32_t id = -1;
    if (!GR_Texture_ResolveHandle(handle, &id)) return 1.0f;
    const TextureRecord* row = GR_Texture_GetEntry(id);
    // A row 300 wide with invWidth 1/512 gives about 0.586.
    return row ? float(row->width) * row->invWidth : 1.0f;
}

float GR_Texture_GetUVHeight(int64_t handle) {
    int32_t id = -1;
    if (!GR_Texture_ResolveHandle(handle, &id)) return 1.0f;
    const TextureRecord* row = GR_Texture_GetEntry(id);
    return row ? float(row->height) * row->invHeight : 1.0f;
}

void GR_Texture_Preload(int32_t id) {
    // Asks for the whole group if it is dynamic, without force. The second call follows only on a
    // yes, so a page that was merely queued is not waited for.
    if (GR_Texture_EnsureLoaded(id, false, false, false, true))
        GR_Texture_Get(id, false, true, false, true);
}
