// Language_LoadChunk: the LANG chunk's keys and languages.
#include "runner/lib/assets/language_table.h"

#include <cstring>

namespace {

// Holds the one language table and fills it from a chunk. Language_LoadChunk empties the table
// first, parses into a local one and moves that in only after every read has succeeded, so a
// failed load leaves an empty table, never a half-filled one.
LanguageTable g_table;

} // namespace

bool Language_LoadChunk(const uint8_t* body, uint32_t size, const uint8_t* image,
                        uint32_t imageSize) {
    g_table = LanguageTable{};
    auto u32 = [&](uint64_t at, uint32_t* out) {
        // The position is 64 bits wide, so adding 4 can't wrap past the size test.
        if (at + 4 > size) return false;
        std::memcpy(out, body + at, 4);
        return true;
    };
    auto text = [&](uint64_t at, const char** out) {
        uint32_t offset;
        if (!u32(at, &offset)) return false;
        *out = nullptr;
        // Offset 0 is a valid "no text": the pointer stays null and the read succeeds.
        if (offset == 0) return true;
        if (offset >= imageSize || !std::memchr(image + offset, 0, imageSize - offset))
            return false;
        *out = reinterpret_cast<const char*>(image + offset);
        return true;
    };
    uint32_t languages, entries;
    if (!u32(4, &languages) || !u32(8, &entries)) return false;
    auto l = static_cast<int32_t>(languages);
    auto e = static_cast<int32_t>(entries);
    // A chunk without languages or entries is no error; the table stays empty with current at -1.
    if (l <= 0 || e <= 0) return true;
    if (12 + 4 * (uint64_t(e) + uint64_t(l) * (uint64_t(e) + 2)) > size) return false;
    LanguageTable table;
    table.languageCount = l;
    table.entryCount = e;
    table.keys.resize(static_cast<size_t>(e));
    for (int32_t i = 0; i < e; ++i)
        if (!text(12 + 4 * uint64_t(i), &table.keys[static_cast<size_t>(i)])) return false;
    uint64_t at = 12 + 4 * uint64_t(e);
    for (int32_t k = 0; k < l; ++k) {
        LanguageTable::Language language{};
        if (!text(at, &language.name) || !text(at + 4, &language.region)) return false;
        language.strings.resize(static_cast<size_t>(e));
        for (int32_t i = 0; i < e; ++i)
            if (!text(at + 8 + 4 * uint64_t(i), &language.strings[static_cast<size_t>(i)]))
                return false;
        table.languages.push_back(std::move(language));
        // Steps over name, region and one offset per entry: 20 bytes with 3 entries.
        at += 4 * (uint64_t(e) + 2);
    }
    table.current = 0;
    g_table = std::move(table);
    return true;
}

const LanguageTable& Language_Table() {
    return g_table;
}

void Language_Free() {
    g_table = LanguageTable{};
}
