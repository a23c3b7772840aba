// The texture-group table read from "TGIN", and the status of each group.
#include "runner/gfx/pages/texture_groups.h"

#include "runner/gfx/pages/texture_load_manager.h"
#include "runner/gfx/pages/texture_pages.h"
#include "runner/gfx/textures/gpu_texture.h"
#include "runner/gfx/textures/texture_table.h"
#include "runner/run/loader/image_view.h"
#include "runner/run/loader/wad_chunk.h"

#include <cstring>
#include <strings.h>

namespace {

// Holds the table of texture groups and answers lookups by index, name and texture. Loading fills
// it from the chunk with page indices; remapping then turns these into texture ids, and assigning
// writes each group's index into the texture rows. That order matters, because assigning looks
// rows up by texture id. The load flags kept in each group are recomputed from the rows, and the
// status seen by scripts combines them with the manager's queued requests. Pointers to groups last
// only until the table is cleared or loaded again.
std::vector<TextureGroupInfo> g_groups;

// AssignTextures compares exactly the six characters of this prefix, so the two must change
// together.
constexpr const char* kBuiltinPrefix = "__VV__";

// A list of u32 count, then count u32 values.
std::vector<int32_t> ReadList(const CImageView& image, uint32_t at, const char* what) {
    if (at == 0) image.Fail("the texture group's %s is missing", what);
    const uint32_t count = image.U32(at);
    // The count is checked against the image before the vector is sized. Offsets are widened to 64
    // bits so that one near the 32-bit limit can't wrap: a list at 100 with count 3 has its values
    // at 104, 108 and 112.
    image.NeedTable(uint64_t(at) + 4, count, 4, what);
    std::vector<int32_t> values(count);
    for (uint32_t i = 0; i < count; ++i)
        values[i] = image.I32(uint64_t(at) + 4 + 4 * uint64_t(i));
    return values;
}

} // namespace

bool TextureGroup_LoadInfo(const CWadChunk& chunk) {
    g_groups.clear();
    // The old table is already cleared at this point, so a refused version leaves no groups at
    // all.
    if (chunk.U32(0) > 1) return false;
    const uint32_t count = chunk.U32(4);
    chunk.NeedTable(8, count, 4, "the texture group list");
    const WadImage& wad = chunk.Image();
    // The offsets stored in the chunk count from the start of the whole image, so groups are read
    // through a view of the image and not of the chunk.
    const CImageView image(wad.start, wad.size, chunk.Name());
    g_groups.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t at = chunk.U32(8 + 4 * uint64_t(i));
        // A record is eight 4-byte fields, 32 bytes in all; the last four fields are offsets of
        // lists.
        image.NeedTable(at, 1, 32, "a texture group");
        TextureGroupInfo& group = g_groups[i];
        group.name = image.Text(image.U32(at), "a texture group's name");
        group.directory = image.Text(image.U32(at + 4), "a texture group's directory");
        group.extension = image.Text(image.U32(at + 8), "a texture group's extension");
        // Name and extension are later passed to string functions and format strings, so neither
        // may stay null. The directory may, and its user tests for it.
        if (!group.name) group.name = "";
        if (!group.extension) group.extension = "";
        group.loadType = image.I32(at + 12);
        group.loaded = group.loadType == TEXTURE_GROUP_DEFAULT;
        group.textures = ReadList(image, image.U32(at + 16), "page list");
        group.sprites = ReadList(image, image.U32(at + 20), "sprite list");
        group.fonts = ReadList(image, image.U32(at + 24), "font list");
        group.tilesets = ReadList(image, image.U32(at + 28), "tileset list");
    }
    return true;
}

// Run this once per load. A second run would take any texture id below the page count for a page
// index and map it again.
void TextureGroup_RemapTextureIds() {
    const int32_t pages = TexturePages_Count();
    for (TextureGroupInfo& group : g_groups)
        for (int32_t& value : group.textures)
            if (value >= 0 && value < pages) value = TexturePages_TextureId(value);
}

void TextureGroup_AssignTextures() {
    for (size_t i = 0; i < g_groups.size(); ++i) {
        const bool builtin = std::strncmp(g_groups[i].name, kBuiltinPrefix, 6) == 0;
        for (int32_t id : g_groups[i].textures) {
            TextureRecord* row = GR_Texture_GetEntry(id);
            if (!row) continue;
            // If two groups list the same texture, the later one wins here, while
            // TextureGroup_FindByTexture returns the earlier.
            row->group = int32_t(i);
            row->builtinGroup = builtin;
        }
    }
}

void TextureGroup_FreeAll() {
    g_groups.clear();
}

int32_t TextureGroup_Count() {
    return int32_t(g_groups.size());
}

TextureGroupInfo* TextureGroup_Get(int32_t group) {
    return group >= 0 && size_t(group) < g_groups.size() ? &g_groups[size_t(group)] : nullptr;
}

TextureGroupInfo* TextureGroup_FindByName(const char* name, int32_t* index) {
    if (!name) return nullptr;
    for (size_t i = 0; i < g_groups.size(); ++i) {
        if (strcasecmp(g_groups[i].name, name) != 0) continue;
        // The index is written only on a match; callers that need -1 for no match must set it
        // beforehand.
        if (index) *index = int32_t(i);
        return &g_groups[i];
    }
    return nullptr;
}

TextureGroupInfo* TextureGroup_FindByTexture(int32_t id) {
    for (TextureGroupInfo& group : g_groups)
        for (int32_t page : group.textures)
            if (page == id) return &group;
    return nullptr;
}

void TextureGroup_UpdateStatus(int32_t index) {
    TextureGroupInfo* group = TextureGroup_Get(index);
    if (!group) return;
    // Starts from the best case and lets each page take it away, so a group without pages counts
    // as loaded and fetched.
    group->loaded = group->fetched = 1;
    group->failed = 0;
    for (int32_t id : group->textures) {
        const TextureRecord* row = GR_Texture_GetEntry(id);
        // Tested before the early return below, so a page that failed and therefore has no texture
        // still marks its group as failed.
        if (row && row->failed) group->failed = 1;
        if (!row || !row->gpu || row->borrowed) {
            group->loaded = group->fetched = 0;
            return;
        }
        if (!(row->gpu->flags & GPU_TEXTURE_RESIDENT)) group->fetched = 0;
    }
}

int32_t TextureGroup_GetStatus(int32_t index) {
    const TextureGroupInfo* group = TextureGroup_Get(index);
    if (!group || !g_TextureLoadManager) return TEXTURE_GROUP_UNKNOWN;
    // Fetched wins over any request still queued, so a complete group never reads as loading.
    if (group->fetched) return TEXTURE_GROUP_FETCHED;
    TextureLoadManager& manager = *g_TextureLoadManager;
    const int32_t request = manager.FindGroupRequest(index, 0);
    if (request < 0) return group->loaded ? TEXTURE_GROUP_LOADED : TEXTURE_GROUP_UNLOADED;
    // The id was found under a lock that has since been released, so the request may have left the
    // queue in between.
    if (!manager.GroupRequestQueued(request)) return TEXTURE_GROUP_UNLOADED;
    // While a request is queued, a group whose pages already have textures reads as loaded, not
    // loading, even if the upload is still to come.
    return group->loaded ? TEXTURE_GROUP_LOADED : TEXTURE_GROUP_LOADING;
}

void TextureGroup_ClearLoaded(int32_t index) {
    TextureGroupInfo* group = TextureGroup_Get(index);
    if (group) group->loaded = 0;
}
