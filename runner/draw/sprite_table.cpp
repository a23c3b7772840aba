// The sprite table: sprites by index, their names, and the name map.
#include <cstdio>
#include <cstring>
#include <memory>

#include "runner/core/open_hash_map.h"
#include "runner/draw/sprite.h"

namespace {

// Owns every sprite in the table and finds it by index or by name. The two vectors run in
// parallel, one slot per index, and an empty slot holds null; the map leads from a name back to
// its index. Sprite_SetSlot keeps all three in step, and additions go through it. A sprite's name
// pointer borrows the table's copy, so it lasts only until the slot is refilled or the table is
// freed.
struct SpriteTable {
    std::vector<CSprite*> sprites;
    std::vector<std::unique_ptr<char[]>> names;
    COpenHashMap<StringKey, int32_t> byName{8};
};

SpriteTable& Table() {
    static SpriteTable table;
    return table;
}

char* CopyName(const char* text) {
    const size_t n = std::strlen(text);
    auto* copy = new char[n + 1];
    std::memcpy(copy, text, n + 1);
    return copy;
}

} // namespace

void Sprite_FreeAll() {
    SpriteTable& t = Table();
    t.byName.Clear();
    for (CSprite* sprite : t.sprites)
        delete sprite;
    t.sprites.clear();
    t.names.clear();
}

void Sprite_Init() {
    Sprite_FreeAll();
}

// Puts a sprite (or none) and its name (or none) into a slot, growing the table to it.
void Sprite_SetSlot(int32_t index, CSprite* sprite, const char* name) {
    SpriteTable& t = Table();
    const auto at = static_cast<size_t>(index);
    if (t.sprites.size() <= at) {
        t.sprites.resize(at + 1, nullptr);
        t.names.resize(at + 1);
    }
    // The map entry goes first, while the old name that serves as its key still exists.
    if (t.names[at]) t.byName.DeleteString(t.names[at].get());
    // The slot's old sprite is destroyed here, so the caller must not pass that same pointer back
    // in.
    delete t.sprites[at];
    t.names[at].reset(name ? CopyName(name) : nullptr);
    t.sprites[at] = sprite;
    if (t.names[at]) t.byName.InsertString(t.names[at].get(), index);
    if (sprite) {
        sprite->index = index;
        sprite->name = t.names[at].get();
    }
}

CSprite* Sprite_Get(int32_t index) {
    SpriteTable& t = Table();
    if (index < 0 || static_cast<size_t>(index) >= t.sprites.size()) return nullptr;
    return t.sprites[static_cast<size_t>(index)];
}

bool Sprite_Exists(int32_t index) {
    return Sprite_Get(index) != nullptr;
}

int32_t Sprite_CountLive() {
    int32_t n = 0;
    for (CSprite* s : Table().sprites)
        n += s != nullptr;
    return n;
}

const char* Sprite_GetName(int32_t index) {
    const CSprite* s = Sprite_Get(index);
    return s && s->name ? s->name : "<undefined>";
}

int32_t Sprite_Find(const char* name) {
    const int32_t* found = name ? Table().byName.FindString(name) : nullptr;
    return found ? *found : -1;
}

// Appends to out without clearing it.
void Sprite_ListIndices(std::vector<int32_t>& out) {
    const auto& sprites = Table().sprites;
    for (size_t i = 0; i < sprites.size(); ++i)
        if (sprites[i]) out.push_back(static_cast<int32_t>(i));
}

// Takes ownership and appends at the end, so empty slots are not reused. With 12 slots the new
// sprite gets index 12 and the name "__newsprite12".
int32_t Sprite_Add(CSprite* sprite) {
    const auto index = static_cast<int32_t>(Table().sprites.size());
    char name[32];
    std::snprintf(name, sizeof name, "__newsprite%d", index);
    Sprite_SetSlot(index, sprite, name);
    return index;
}

int32_t Sprite_CreateNew() {
    return Sprite_Add(new CSprite());
}
