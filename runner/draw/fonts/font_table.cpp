// The font table and the fonts made, replaced and deleted at run time.
#include "runner/draw/fonts/font_table.h"

#include "runner/core/memory/memory_manager.h"
#include "runner/draw/fonts/font.h"
#include "runner/draw/fonts/font_freetype.h"
#include "runner/draw/fonts/font_sprite.h"
#include "runner/run/loader/game_header.h"
#include "runner/run/loader/image_view.h"
#include "runner/run/loader/wad_chunk.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Keeps the fonts in a vector of slots, where a slot's position is the font's id. Font_Load fills
// it from the game data, the add functions append, the replace functions swap the font within a
// slot, and Font_Delete empties a slot without removing it, so the other ids stay valid. Each slot
// owns its font and its name. Lookups treat an empty slot like a bad id. Fonts report a failed
// construction through valid, which Append and Replace check before taking them.
constexpr int32_t kGrowth = 5;
// Bytecode versions below this, 16 for example, are read with LoadFromWadLegacy.
constexpr int32_t kFirstWadVersion = 17;

struct FontSlot {
    CFontLF* font = nullptr;
    char* name = nullptr;
};

std::vector<FontSlot> g_fonts;

void FreeSlot(FontSlot& slot) {
    delete slot.font;
    MemoryManager::Free(slot.name);
    // Clears both pointers, so the slot reads as deleted and Font_Shutdown does not free them a
    // second time.
    slot = FontSlot();
}

// Puts a new font at the end; an invalid one is destroyed and -1 returned.
int32_t Append(CFontLF* font) {
    if (!font->valid) {
        delete font;
        return -1;
    }
    // Makes room for five more when full, from 10 to 15 for example.
    if (g_fonts.size() == g_fonts.capacity()) g_fonts.reserve(g_fonts.size() + kGrowth);
    const auto index = int32_t(g_fonts.size());
    char name[32];
    // Slots are not reused after a delete, so the index makes the name distinct among fonts added
    // since the last shutdown.
    std::snprintf(name, sizeof name, "__newfont%d", index);
    g_fonts.push_back({font, MemoryManager::StrDup(name)});
    return index;
}

// Takes ownership of the replacement in either case. On failure the old font stays; on success the
// slot keeps its name. A deleted slot within range is accepted and filled again.
bool Replace(int32_t font, CFontLF* replacement) {
    if (font < 0 || font >= Font_Count() || !replacement->valid) {
        delete replacement;
        return false;
    }
    delete g_fonts[size_t(font)].font;
    g_fonts[size_t(font)].font = replacement;
    return true;
}

} // namespace

void Font_Init() {
    // The result can be ignored, because CreateFace tries again when a font needs the library.
    Font_FreeTypeInit();
    Font_Shutdown();
}

bool Font_Load(const CWadChunk& chunk) {
    const WadImage& image = chunk.Image();
    CImageView view(image.start, image.size, "FONT");
    const uint32_t count = chunk.U32(0);
    chunk.NeedTable(4, count, 4, "the font table");
    Font_Shutdown();
    g_fonts.resize(count);
    const bool legacy = g_GameHeader.bytecodeVersion < kFirstWadVersion;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t at = chunk.U32(4 + 4 * uint64_t(i));
        // A zero offset leaves the slot empty instead of skipping it, so ids still match positions
        // in the table.
        if (at == 0) continue;
        const char* name = view.Text(view.U32(at), "a font's name");
        FontSlot& slot = g_fonts[i];
        slot.name = MemoryManager::StrDup(name ? name : "");
        slot.font = new CFontLF();
        if (legacy)
            slot.font->LoadFromWadLegacy(view, at);
        else
            slot.font->LoadFromWad(view, at);
    }
    return true;
}

void Font_Shutdown() {
    // All fonts release their textures before the first one is destroyed.
    for (FontSlot& slot : g_fonts)
        if (slot.font) slot.font->ReleaseTexture();
    for (FontSlot& slot : g_fonts)
        FreeSlot(slot);
    g_fonts.clear();
}

int32_t Font_AddFile(const char* name, float size, bool bold, bool italic, int32_t first,
                     int32_t last) {
    return Append(new CFontLF(name, size, bold, italic, first, last));
}

int32_t Font_AddSprite(int32_t sprite, int32_t first, bool proportional, int32_t separation) {
    // The temporary string lives until the full expression ends, so its characters stay readable
    // throughout the constructor.
    return Append(new CFontLF(sprite, Font_SpriteFrameCharacters(sprite, first).c_str(),
                              proportional, separation));
}

int32_t Font_AddSpriteExt(int32_t sprite, const char* characters, bool proportional,
                          int32_t separation) {
    return Append(new CFontLF(sprite, characters, proportional, separation));
}

bool Font_ReplaceSprite(int32_t font, int32_t sprite, int32_t first, bool proportional,
                        int32_t separation) {
    return Replace(font, new CFontLF(sprite, Font_SpriteFrameCharacters(sprite, first).c_str(),
                                     proportional, separation));
}

bool Font_ReplaceSpriteExt(int32_t font, int32_t sprite, const char* characters, bool proportional,
                           int32_t separation) {
    return Replace(font, new CFontLF(sprite, characters, proportional, separation));
}

bool Font_Delete(int32_t font) {
    if (!Font_Exists(font)) return false;
    FreeSlot(g_fonts[size_t(font)]);
    return true;
}

CFontLF* Font_Get(int32_t font) {
    if (font < 0 || font >= Font_Count()) return nullptr;
    return g_fonts[size_t(font)].font;
}

bool Font_Exists(int32_t font) {
    return Font_Get(font) != nullptr;
}

const char* Font_GetName(int32_t font) {
    if (!Font_Exists(font)) return "<undefined>";
    // The name can be null for a slot that was deleted and then filled by Replace.
    return g_fonts[size_t(font)].name ? g_fonts[size_t(font)].name : "";
}

// Counts slots, deleted ones included, so it bounds the ids and is not the number of live fonts.
int32_t Font_Count() {
    return int32_t(g_fonts.size());
}

// Case-sensitive; the lowest id wins when names repeat.
int32_t Font_FindByName(const char* name) {
    for (size_t i = 0; i < g_fonts.size(); ++i)
        if (g_fonts[i].font && g_fonts[i].name && std::strcmp(g_fonts[i].name, name) == 0)
            return int32_t(i);
    return -1;
}

// Appends to the list without clearing it.
void Font_GetIds(std::vector<int32_t>* ids) {
    for (size_t i = 0; i < g_fonts.size(); ++i)
        if (g_fonts[i].font) ids->push_back(int32_t(i));
}
