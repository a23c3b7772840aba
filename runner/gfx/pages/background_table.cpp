// The background table and its names.
#include "runner/gfx/pages/background_table.h"

#include "runner/gfx/pages/background.h"
#include "runner/run/loader/image_view.h"
#include "runner/run/loader/wad_chunk.h"

#include <cstring>
#include <memory>
#include <string>

namespace {

// Never destroyed: what a process leaves at exit stays reachable through them.
std::vector<CBackground*>& g_backgrounds = *new std::vector<CBackground*>;
// Kept at the same length as g_backgrounds, so one index serves both.
std::vector<std::string*>& g_names = *new std::vector<std::string*>; // null beside an empty index

} // namespace

bool Background_Load(const CWadChunk& chunk) {
    const uint32_t count = chunk.U32(0);
    chunk.NeedTable(4, count, 4, "the background list");
    const WadImage& wad = chunk.Image();
    const CImageView image(wad.start, wad.size, chunk.Name());
    // Growing adds null slots; slots already filled keep their record until the loop replaces
    // them.
    g_backgrounds.resize(count, nullptr);
    g_names.resize(count, nullptr);
    for (uint32_t i = 0; i < count; ++i) {
        // The list is read relative to the chunk, but the offsets in it count from the start of
        // the whole image. Index 2 is read from chunk offset 12.
        const uint32_t at = chunk.U32(4 + 4 * uint64_t(i));
        if (at == 0) continue;
        // A malformed entry ends the load inside LoadFromEntry: the record must not leak.
        auto background = std::make_unique<CBackground>();
        background->LoadFromEntry(image, at);
        // The old record goes only after its replacement has been read in full.
        CBackground_Delete(g_backgrounds[i]);
        g_backgrounds[i] = background.release();
        const char* name = image.Text(image.U32(at), "a background's name");
        delete g_names[i];
        // A null text becomes an empty name, so a slot filled here has a string beside it.
        g_names[i] = new std::string(name ? name : "");
    }
    return true;
}

void Background_FreeAll() {
    for (CBackground* background : g_backgrounds)
        CBackground_Delete(background);
    for (std::string* name : g_names)
        delete name;
    g_backgrounds.clear();
    g_names.clear();
}

void Background_Shutdown() {
    // FreeTexture resets each textureId, so the Clear that follows in Background_FreeAll does not
    // free a texture twice.
    for (CBackground* background : g_backgrounds)
        if (background) background->FreeTexture();
    Background_FreeAll();
}

void Tileset_InitTextures() {
    for (CBackground* background : g_backgrounds) {
        if (!background) continue;
        // The texture comes first because the own entry copies its id. Both calls replace what an
        // earlier run made, and an entry from the data file is left alone.
        background->CreateTexture();
        background->CreateOwnTPE();
    }
}

int32_t Background_Count() {
    // Empty slots count too, so this bounds the indices and is not the number of backgrounds.
    return int32_t(g_backgrounds.size());
}

CBackground* Background_Get(int32_t index) {
    // The sign is tested before the cast, since -1 as size_t would be a huge index.
    return index >= 0 && size_t(index) < g_backgrounds.size() ? g_backgrounds[size_t(index)]
                                                              : nullptr;
}

bool Background_Exists(int32_t index) {
    return Background_Get(index) != nullptr;
}

int32_t Background_Find(const char* name) {
    if (!name) return -1;
    for (size_t i = 0; i < g_backgrounds.size(); ++i)
        if (g_backgrounds[i] && g_names[i] && *g_names[i] == name) return int32_t(i);
    return -1;
}

const char* Background_GetName(int32_t index) {
    if (!Background_Exists(index)) return "<undefined>";
    // The pointer belongs to the table and dies when the name is replaced or the table is freed.
    return g_names[size_t(index)] ? g_names[size_t(index)]->c_str() : "<undefined>";
}

void Background_GetIds(std::vector<int32_t>* ids) {
    // With slots {A, null, B} this adds 0 and 2 after whatever the list already holds.
    for (size_t i = 0; i < g_backgrounds.size(); ++i)
        if (g_backgrounds[i]) ids->push_back(int32_t(i));
}
