// The asset tag store and its TAGS chunk reader.
#include "runner/lib/assets/tag_store.h"

#include <cstdlib>
#include <cstring>

#include "runner/core/system/console.h"
#include "runner/core/util/open_hash_map.h"

namespace {

// Keeps asset tags in a single store made on first use: a table of tag names, and a table from
// asset key to the entry with that asset's tags. Tags_LoadChunk starts a fresh store and fills it
// from the data file, after which Tags_Intern and Tags_Entry look things up or add them. Names
// from the file are not copied, so the image has to outlive the store.
constexpr uint32_t kTagsVersion = 1;

struct TagStore {
    COpenHashMap<StringKey, const char*> names{8};
    COpenHashMap<IntKey, TagEntry*> assets{8};
    // Names added at run time, owned here; names from the data file point into its image.
    std::vector<char*> owned;

    // The tag arrays come from calloc and the entries from new, hence the two ways of release;
    // code that replaces an array must stay with the malloc family.
    ~TagStore() {
        for (auto& e : assets) {
            std::free(e.value->tags);
            delete e.value;
        }
        for (char* text : owned)
            std::free(text);
    }
};

TagStore* g_store = nullptr;

// An empty store is made on first use when the data file had no TAGS chunk.
TagStore& Store() {
    if (!g_store) g_store = new TagStore();
    return *g_store;
}

// Bounds-checked reads of the chunk and of the zero-terminated texts in the image.
struct ChunkReader {
    const uint8_t* body;
    uint32_t size;
    const uint8_t* image;
    uint32_t imageSize;

    bool U32(uint64_t at, uint32_t* out) const {
        if (at + 4 > size) return false;
        std::memcpy(out, body + at, 4);
        return true;
    }
    bool ImageU32(uint64_t at, uint32_t* out) const {
        if (at + 4 > imageSize) return false;
        std::memcpy(out, image + at, 4);
        return true;
    }
    // A text at an image offset; 0 names none.
    bool Text(uint32_t offset, const char** out) const {
        *out = nullptr;
        if (offset == 0) return true;
        if (offset >= imageSize || !std::memchr(image + offset, 0, imageSize - offset))
            return false;
        *out = reinterpret_cast<const char*>(image + offset);
        return true;
    }
};

} // namespace

bool Tags_LoadChunk(const uint8_t* body, uint32_t size, const uint8_t* image, uint32_t imageSize) {
    // Drops the old store first, which also ends the life of every entry and added name handed out
    // before.
    Tags_Free();
    TagStore& store = Store();
    ChunkReader r{body, size, image, imageSize};
    uint32_t version = 0, tagCount = 0, entryCount = 0;
    if (!r.U32(0, &version)) return false;
    // An unknown version is reported but doesn't fail the load; the store just stays empty.
    if (version != kTagsVersion) {
        StartupConsole->Output("unknown TAGS_VERSION:%d expected:%d\n",
                               static_cast<int32_t>(version), static_cast<int32_t>(kTagsVersion));
        return true;
    }
    if (!r.U32(4, &tagCount) || static_cast<int32_t>(tagCount) < 0) return false;
    for (uint32_t i = 0; i < tagCount; ++i) {
        uint32_t offset = 0;
        const char* name;
        if (!r.U32(8 + 4 * uint64_t(i), &offset) || !r.Text(offset, &name)) return false;
        if (name) store.names.InsertString(name, name);
    }
    // The entry count follows the name offsets: with 3 names it sits at 8 + 12 = 20, and the first
    // record offset at 24.
    uint64_t at = 8 + 4 * uint64_t(tagCount);
    if (!r.U32(at, &entryCount) || static_cast<int32_t>(entryCount) < 0) return false;
    for (uint32_t i = 0; i < entryCount; ++i) {
        uint32_t record, key, count;
        // Record offsets count from the start of the image, not the chunk. The last test covers
        // the whole tag list before anything is allocated: a record at 100 with 2 tags needs an
        // image of at least 116 bytes.
        if (!r.U32(at + 4 + 4 * uint64_t(i), &record) || !r.ImageU32(record, &key) ||
            !r.ImageU32(uint64_t(record) + 4, &count) ||
            uint64_t(record) + 8 + 4 * uint64_t(count) > imageSize)
            return false;
        auto* entry = new TagEntry();
        entry->count = entry->capacity = static_cast<int32_t>(count);
        // Asks for at least one slot, as a request for zero bytes may return null.
        entry->tags =
            static_cast<const char**>(std::calloc(count ? count : 1, sizeof(const char*)));
        for (uint32_t k = 0; k < count; ++k) {
            uint32_t offset = 0;
            r.ImageU32(uint64_t(record) + 8 + 4 * uint64_t(k), &offset);
            const char* text;
            if (!r.Text(offset, &text)) {
                // The entry isn't in the store yet, so the store's destructor would not release
                // it.
                std::free(entry->tags);
                delete entry;
                return false;
            }
            // A tag listed among the names shares that pointer; an unlisted one points at its own
            // text in the image.
            const char* const* interned = text ? store.names.FindString(text) : nullptr;
            entry->tags[k] = interned ? *interned : text;
        }
        auto key32 = static_cast<int32_t>(key);
        // When a key occurs twice the later record wins, and the earlier entry is released.
        if (TagEntry** old = store.assets.FindInt(key32)) {
            std::free((*old)->tags);
            delete *old;
            *old = entry;
        } else {
            store.assets.InsertInt(key32, entry);
        }
    }
    return true;
}

// With add false this only looks up. An empty text is never added, and an added one is copied, so
// the caller's buffer needn't outlive the call.
const char* Tags_Intern(const char* text, bool add) {
    TagStore& store = Store();
    if (const char* const* found = store.names.FindString(text)) return *found;
    if (!add || !*text) return nullptr;
    char* copy = strdup(text);
    store.owned.push_back(copy);
    store.names.InsertString(copy, copy);
    return copy;
}

// The store keeps ownership of the entry, so callers may change it but must not delete it.
TagEntry* Tags_Entry(int32_t key, bool create) {
    TagStore& store = Store();
    if (TagEntry** found = store.assets.FindInt(key)) return *found;
    if (!create) return nullptr;
    auto* entry = new TagEntry();
    store.assets.InsertInt(key, entry);
    return entry;
}

// The pairs follow the hash table's order, and their pointers still belong to the store.
std::vector<std::pair<int32_t, TagEntry*>> Tags_Entries() {
    std::vector<std::pair<int32_t, TagEntry*>> entries;
    for (auto& e : Store().assets)
        entries.emplace_back(e.key, e.value);
    return entries;
}

// Can be called repeatedly, since deleting null does nothing; the next use makes a new store.
void Tags_Free() {
    delete g_store;
    g_store = nullptr;
}
