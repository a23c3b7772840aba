// The table of issued page-entry handles.
#include "runner/gfx/pages/texture_handle.h"

#include "runner/gfx/pages/texture_page_entry.h"
#include "runner/gfx/textures/texture_table.h"

#include <cstddef>
#include <unordered_map>
#include <vector>

namespace {

// Issues numbers that stand for page entries and turns them back into entries, so a script never
// holds a pointer. The vector maps a number to its entry and the map goes the other way; both must
// change together. The first entry gets 0x40000000 and the third 0x40000002. Revoking empties a
// slot but doesn't reuse it, so later handles keep their places.
std::vector<TPE*> g_entries; // by handle - base; null once revoked
std::unordered_map<const TPE*, int64_t> g_handles;

} // namespace

int64_t TextureHandle_ForEntry(TPE* entry) {
    if (!entry) return -1;
    const auto found = g_handles.find(entry);
    if (found != g_handles.end()) return found->second;
    const int64_t handle = TEXTURE_HANDLE_ENTRY_BASE + int64_t(g_entries.size());
    g_entries.push_back(entry);
    g_handles.emplace(entry, handle);
    return handle;
}

TPE* TextureHandle_Entry(int64_t handle) {
    if (handle < TEXTURE_HANDLE_ENTRY_BASE) return nullptr;
    // The lower bound was tested first, so the subtraction can't go negative before the conversion
    // to unsigned.
    const uint64_t slot = uint64_t(handle - TEXTURE_HANDLE_ENTRY_BASE);
    return slot < g_entries.size() ? g_entries[slot] : nullptr;
}

// Must run before the entry is freed, since the table keeps the bare pointer. An entry that never
// got a handle is ignored.
void TextureHandle_Revoke(const TPE* entry) {
    const auto found = g_handles.find(entry);
    if (found == g_handles.end()) return;
    g_entries[size_t(found->second - TEXTURE_HANDLE_ENTRY_BASE)] = nullptr;
    g_handles.erase(found);
}

void TextureHandle_Clear() {
    g_entries.clear();
    g_handles.clear();
}

bool GR_Texture_ResolveHandle(int64_t handle, int32_t* id) {
    *id = -1;
    if (handle == -1) return true;
    if (handle >= 0 && handle < GR_Texture_Count()) {
        // A valid id whose texture can't be loaded still returns true, but with id -1, so it reads
        // as no texture instead of a bad handle.
        if (GR_Texture_EnsureLoaded(int32_t(handle), true, false, false, true))
            *id = int32_t(handle);
        return true;
    }
    const TPE* entry = TextureHandle_Entry(handle);
    if (!entry) return false;
    *id = entry->texture;
    return true;
}
