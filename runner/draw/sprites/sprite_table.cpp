// The sprite table: sprites by index, their names, and the name map.
#include <cstdio>
#include <cstring>
#include <memory>
#include <strings.h>

#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_flag.h"
#include "runner/core/util/open_hash_map.h"
#include "runner/data/files/load_save.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/gfx/pages/texture_load_manager.h"
#include "runner/run/collision/collision_tree.h"
#include "runner/run/rooms/room.h"

namespace {

// The two vectors run in parallel and must keep the same length, with a null sprite for an empty
// slot. Sprites are raw pointers that the table owns and deletes, and each sprite's name points
// into the names vector.
struct SpriteTable {
    std::vector<CSprite*> sprites;
    std::vector<std::unique_ptr<char[]>> names;
    COpenHashMap<StringKey, int32_t> byName{8};
};

// Built on first use, so it does not depend on the order in which other statics are set up.
SpriteTable& Table() {
    static SpriteTable table;
    return table;
}

// The text must not be null. The copy includes the terminator and is made with new[], as the
// unique_ptr<char[]> that takes it over requires.
char* CopyName(const char* text) {
    const size_t n = std::strlen(text);
    auto* copy = new char[n + 1];
    std::memcpy(copy, text, n + 1);
    return copy;
}

} // namespace

// The map is emptied while the names still exist, and the names go last because the sprites point
// at them.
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
    // The index must be zero or more, since the cast would turn a negative one into a huge size.
    const auto at = static_cast<size_t>(index);
    // Both vectors grow together. Index 5 in a table of 2 makes it 6 long, with slots 2 to 4 left
    // empty.
    if (t.sprites.size() <= at) {
        t.sprites.resize(at + 1, nullptr);
        t.names.resize(at + 1);
    }
    // The old name leaves the map while its text is still there to look it up by.
    if (t.names[at]) t.byName.DeleteString(t.names[at].get());
    // The slot's earlier sprite is freed here, so the sprite passed in must not be the one the
    // slot already holds.
    delete t.sprites[at];
    t.names[at].reset(name ? CopyName(name) : nullptr);
    t.sprites[at] = sprite;
    // The map gets the table's own copy of the name, because the caller's text may be a
    // short-lived buffer, as in Sprite_Add.
    if (t.names[at]) t.byName.InsertString(t.names[at].get(), index);
    if (sprite) {
        sprite->index = index;
        sprite->name = t.names[at].get();
    }
}

// Gives null both for an index outside the table and for an empty slot, so callers need no range
// check of their own. The table keeps ownership.
CSprite* Sprite_Get(int32_t index) {
    SpriteTable& t = Table();
    if (index < 0 || static_cast<size_t>(index) >= t.sprites.size()) return nullptr;
    return t.sprites[static_cast<size_t>(index)];
}

bool Sprite_Exists(int32_t index) {
    return Sprite_Get(index) != nullptr;
}

// Adds 1 for each filled slot, so the result can be below the table's length once sprites have
// been deleted.
int32_t Sprite_CountLive() {
    int32_t n = 0;
    for (CSprite* s : Table().sprites)
        n += s != nullptr;
    return n;
}

// The result is never null, so it can be put straight into a message.
const char* Sprite_GetName(int32_t index) {
    const CSprite* s = Sprite_Get(index);
    return s && s->name ? s->name : "<undefined>";
}

// Gives -1 for a null name as well as for an unknown one.
int32_t Sprite_Find(const char* name) {
    const int32_t* found = name ? Table().byName.FindString(name) : nullptr;
    return found ? *found : -1;
}

// Appends in rising order and does not clear what the list already holds.
void Sprite_ListIndices(std::vector<int32_t>& out) {
    const auto& sprites = Table().sprites;
    for (size_t i = 0; i < sprites.size(); ++i)
        if (sprites[i]) out.push_back(static_cast<int32_t>(i));
}

// Takes ownership of the sprite and puts it at the end of the table. Empty slots in the middle are
// not filled again, so a table of 12 slots gives index 12 and the name __newsprite12.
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

// To be called after a load or a copy, which may have replaced the sprite's index and name with
// other values. Both are set again from the slot.
void Sprite_Rebind(int32_t index) {
    SpriteTable& t = Table();
    CSprite* s = Sprite_Get(index);
    if (!s) return;
    s->index = index;
    s->name = t.names[size_t(index)].get();
}

// Undoes Sprite_CreateNew when a load fails. If the slot is the last one it is removed as well: a
// failed load into slot 40 brings the table back to 40 slots, and the next sprite gets index 40.
void Sprite_GiveBack(int32_t index) {
    SpriteTable& t = Table();
    Sprite_SetSlot(index, nullptr, nullptr);
    if (static_cast<size_t>(index) + 1 == t.sprites.size()) {
        t.sprites.pop_back();
        t.names.pop_back();
    }
}

void Sprite_MarkInstancesDirty(int32_t index) {
    if (!Run_CurrentRoom) return;
    // Deactivated instances are included because they too may use the sprite and can become active
    // later.
    for (CRoomInstanceList* list : {&Run_CurrentRoom->active, &Run_CurrentRoom->deactivated})
        for (CInstance* i = list->first; i; i = i->nextInRoom)
            if (i->sprite_index == index) {
                // The box flag and the collision tree are marked together, since the tree places
                // instances by their boxes.
                i->SetFlag(INSTANCE_FLAG_BBOX_DIRTY, true);
                CollisionTree_MarkDirty(i);
            }
}

int32_t Sprite_Add(const char* name, int32_t frames, bool removeBackground, bool smooth,
                   int32_t xorigin, int32_t yorigin) {
    if (!name) return -1;
    // The slot is taken before loading because the loaders fill a sprite that is already in the
    // table. Each failure below has to give it back.
    const int32_t index = Sprite_CreateNew();
    // The address path returns the index without a result from the loader, so the slot is kept
    // whatever comes of it.
    if (Sprite_IsAddress(name)) {
        Sprite_LoadFromAddress(index, name, frames, SPRITE_COLLISION_RECTANGLE, removeBackground,
                               smooth, xorigin, yorigin);
        return index;
    }
    if (!LoadSave_SaveFileExists(name) && !LoadSave_BundleFileExists(name)) {
        Sprite_GiveBack(index);
        return -1;
    }
    // The last dot decides and letter case is ignored, so a.b.VVS is loaded as a vector file. A
    // name without a dot goes to LoadFromFile.
    const char* dot = std::strrchr(name, '.');
    CSprite* sprite = Sprite_Get(index);
    const bool loaded =
        dot && strcasecmp(dot, ".vvs") == 0
            ? sprite->LoadVectorFile(name, xorigin, yorigin)
            : sprite->LoadFromFile(name, frames, SPRITE_COLLISION_RECTANGLE, removeBackground,
                                   smooth, xorigin, yorigin, !removeBackground);
    if (!loaded) {
        Sprite_GiveBack(index);
        return -1;
    }
    Sprite_Rebind(index);
    return index;
}

// A null name, a missing file or an index outside the table leaves the slot as it was.
bool Sprite_Replace(int32_t index, const char* name, int32_t frames, int32_t collision,
                    bool transparent, bool smooth, int32_t xorigin, int32_t yorigin) {
    if (index < 0 || static_cast<size_t>(index) >= Table().sprites.size()) return false;
    if (!name) return false;
    if (Sprite_IsAddress(name)) {
        // The load starts only for a slot with a sprite, and false comes back whether or not it
        // was started.
        if (Sprite_Exists(index))
            Sprite_LoadFromAddress(index, name, frames, collision, transparent, smooth, xorigin,
                                   yorigin);
        return false;
    }
    if (!LoadSave_SaveFileExists(name) && !LoadSave_BundleFileExists(name)) return false;
    SpriteTable& t = Table();
    // An empty slot inside the table gets a fresh sprite, and a generated name only if it has
    // none, so that a name already in the map is not entered twice.
    if (!t.sprites[size_t(index)]) {
        t.sprites[size_t(index)] = new CSprite();
        if (!t.names[size_t(index)]) {
            char fresh[32];
            std::snprintf(fresh, sizeof fresh, "__newsprite%d", index);
            t.names[size_t(index)].reset(CopyName(fresh));
            t.byName.InsertString(t.names[size_t(index)].get(), index);
        }
    }
    const bool loaded = t.sprites[size_t(index)]->LoadFromFile(
        name, frames, collision, transparent, smooth, xorigin, yorigin, !transparent);
    // Done even when the load failed, because the attempt may already have changed the sprite.
    Sprite_Rebind(index);
    Sprite_MarkInstancesDirty(index);
    return loaded;
}

bool Sprite_Delete(int32_t index) {
    if (!Sprite_Exists(index)) return false;
    // The image request is tied to the index, so it is cancelled before the sprite is freed.
    if (g_TextureLoadManager) g_TextureLoadManager->CancelImageRequest(index);
    // The slot is emptied but not removed, so the indices of the other sprites stay valid.
    Sprite_SetSlot(index, nullptr, nullptr);
    return true;
}

int32_t Sprite_Duplicate(int32_t index) {
    const CSprite* source = Sprite_Get(index);
    if (!source) return -1;
    // The table may move its slots while it grows, but source points at the sprite itself and
    // stays valid.
    const int32_t copyIndex = Sprite_CreateNew();
    CSprite* copy = Sprite_Get(copyIndex);
    copy->Assign(*source);
    // Runs for a copy that has frames but no bitmaps. If the bitmaps cannot be generated, the copy
    // stays as Assign left it.
    if (copy->bitmaps.empty() && copy->frameCount > 0 && copy->GenerateBitmaps()) {
        // The copy's frames become its own textures, masks and box.
        copy->maskData = nullptr;
        copy->maskCount = 0;
        copy->ownedMasks.clear();
        copy->CreateFrameTextures();
        copy->CreateFrameTPEs();
        copy->ComputeBBox();
    }
    // Assign may have brought over the source's index and name, so the copy gets those of its own
    // slot.
    Sprite_Rebind(copyIndex);
    return copyIndex;
}

// Copies into an existing slot and creates a sprite there if it is empty. It does not grow the
// table: an index past the end gives false.
bool Sprite_Assign(int32_t destination, int32_t source) {
    SpriteTable& t = Table();
    const CSprite* from = Sprite_Get(source);
    if (!from || destination < 0 || size_t(destination) >= t.sprites.size()) return false;
    if (!t.sprites[size_t(destination)]) t.sprites[size_t(destination)] = new CSprite();
    // A sprite is not assigned to itself, as the copy would read from what it is overwriting.
    if (t.sprites[size_t(destination)] != from) t.sprites[size_t(destination)]->Assign(*from);
    Sprite_Rebind(destination);
    return true;
}
