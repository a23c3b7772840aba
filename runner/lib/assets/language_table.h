// The language table of the data file's LANG chunk: entry keys and, per language, its name,
// region and one string per key, all kept in the file image.
#pragma once

#include <cstdint>
#include <vector>

struct LanguageTable {
    int32_t languageCount = 0;
    int32_t entryCount = 0;
    std::vector<const char*> keys;
    struct Language {
        const char* name;
        const char* region;
        std::vector<const char*> strings;
    };
    std::vector<Language> languages;
    // 0 after a read with languages, -1 when the chunk holds none.
    int32_t current = -1;
};

// Reads a LANG chunk body; string offsets count from the start of the image. False when an
// offset or count leaves the chunk or the image.
bool Language_LoadChunk(const uint8_t* body, uint32_t size, const uint8_t* image,
                        uint32_t imageSize);
const LanguageTable& Language_Table();
// Empties the table; its texts point into the image, so it goes when the image does.
void Language_Free();
