// The asset tag store: interned tag names and, per asset, the list of its tags; read from the
// data file's TAGS chunk and changed by the tag built-ins.
#pragma once

#include <cstdint>
#include <vector>

// One asset's tags, in the order they were given.
struct TagEntry {
    int32_t count = 0;
    int32_t capacity = 0;
    const char** tags = nullptr;
};

// The key of an asset in the store.
inline int32_t Tags_AssetKey(int32_t type, int32_t index) {
    return static_cast<int32_t>((static_cast<uint32_t>(type) << 24) |
                                (static_cast<uint32_t>(index) & 0xFFFFFF));
}

// Reads a TAGS chunk body; string offsets count from the start of the image. A version other
// than 1 is reported and leaves the store empty. False when an offset or count leaves the
// chunk or the image.
bool Tags_LoadChunk(const uint8_t* body, uint32_t size, const uint8_t* image, uint32_t imageSize);
// The interned text, or null; with add, an unknown non-empty text is interned.
const char* Tags_Intern(const char* text, bool add);
// The asset's entry, or null; with create, a missing entry is made empty.
TagEntry* Tags_Entry(int32_t key, bool create);
// Every asset key with its entry, in the store's order.
std::vector<std::pair<int32_t, TagEntry*>> Tags_Entries();
// Empties the store (shut-down).
void Tags_Free();
