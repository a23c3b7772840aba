// The high-score table and its file: "HISC", the file length, then per place the name's length,
// the name padded with 0xF0 to a multiple of 4, and the value.
#include "runner/data/files/high_score.h"

#include "runner/core/memory/memory_manager.h"
#include "runner/data/files/load_save.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

// Keeps the table in a fixed array that lives for the whole run, with a changed flag beside it.
// Insertion scans from the top for the first smaller value, so it relies on the values falling
// from place to place. Loading replaces the array and clears the flag, insertion sets the flag,
// and saving does nothing while the flag is clear. The lookups take places counted from 1 and map
// them to array indexes counted from 0.
constexpr uint32_t kMagic = 0x43534948; // "HISC"
constexpr uint32_t kLongestName = 256;
constexpr const char* kFile = "hiscore.dat";
constexpr const char* kDefaultName = "<nobody>";

struct Place {
    std::optional<std::string> name;
    int32_t value = 0;
};

Place g_places[HIGH_SCORE_PLACES];
bool g_changed = false;
int32_t g_lastPlace = -1;

// Builds the number byte by byte, lowest first, so the pointer needs no alignment: 48 49 53 43
// gives 0x43534948.
uint32_t ReadU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int32_t i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// The name cut to the longest whole-character prefix the file keeps.
std::string FittingName(const char* name) {
    size_t length = std::strlen(name);
    if (length <= kLongestName) return std::string(name, length);
    length = kLongestName;
    // name[length] is the first byte cut off. While it is a UTF-8 continuation byte, the cut would
    // split a character, so it moves back: a three-byte character starting at 255 gives length
    // 255.
    while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80)
        --length;
    return std::string(name, length);
}

} // namespace

void HighScore_Init() {
    for (Place& place : g_places)
        place = {kDefaultName, 0};
}

void HighScore_Clear() {
    HighScore_Init();
}

void HighScore_Load() {
    int32_t size = 0;
    uint8_t* bytes = LoadSave_ReadSaveFile(kFile, &size);
    g_changed = false;
    if (!bytes) return;
    // The places are read into a copy and taken over only when every entry is whole.
    Place read[HIGH_SCORE_PLACES];
    bool whole = false;
    const auto end = uint32_t(size);
    // The size test comes first so that both header reads stay inside the block.
    if (end >= 8 && ReadU32(bytes) == kMagic && end >= ReadU32(bytes + 4)) {
        uint32_t at = 8;
        whole = true;
        for (Place& place : read) {
            if (at + 4 > end) {
                whole = false;
                break;
            }
            const uint32_t length = ReadU32(bytes + at);
            const uint32_t padded = (length + 3) & ~3u;
            // The length limit also rejects lengths so large that the rounding above wrapped
            // around to a small number.
            if (length > kLongestName || at + 4 + padded + 4 > end) {
                whole = false;
                break;
            }
            // Length 0 leaves the place without a name, so an empty name comes back as null after
            // a save and load.
            if (length > 0)
                place.name = std::string(reinterpret_cast<const char*>(bytes + at + 4), length);
            place.value = int32_t(ReadU32(bytes + at + 4 + padded));
            at += 8 + padded;
        }
    }
    if (whole)
        for (int32_t i = 0; i < HIGH_SCORE_PLACES; ++i)
            g_places[i] = read[i];
    MemoryManager::Free(bytes);
}

void HighScore_Add(const char* name, int32_t value) {
    for (int32_t i = 0; i < HIGH_SCORE_PLACES; ++i) {
        // An equal value is passed over, so the older entry stays above: 30 added to 50, 30, 10
        // lands third.
        if (g_places[i].value >= value) continue;
        // Moves from the bottom up so that no place is overwritten before it is copied; the last
        // one drops out.
        for (int32_t j = HIGH_SCORE_PLACES - 1; j > i; --j)
            g_places[j] = g_places[j - 1];
        g_places[i] = {name ? std::optional<std::string>(FittingName(name)) : std::nullopt, value};
        g_lastPlace = i;
        g_changed = true;
        return;
    }
}

const char* HighScore_GetName(int32_t place) {
    if (place < 1 || place > HIGH_SCORE_PLACES || !g_places[place - 1].name) return nullptr;
    // Points into the table's own string, so it must not be kept across an insertion, load or
    // reset.
    return g_places[place - 1].name->c_str();
}

int32_t HighScore_GetValue(int32_t place) {
    return place >= 1 && place <= HIGH_SCORE_PLACES ? g_places[place - 1].value : 0;
}

void HighScore_Save() {
    if (!g_changed) return;
    std::vector<uint8_t> out;
    PutU32(out, kMagic);
    PutU32(out, 0);
    for (const Place& place : g_places) {
        const uint32_t length = place.name ? uint32_t(place.name->size()) : 0;
        PutU32(out, length);
        if (length) out.insert(out.end(), place.name->begin(), place.name->end());
        // The header and each finished entry are multiples of 4, so aligning the whole buffer
        // aligns the name.
        while (out.size() % 4 != 0)
            out.push_back(0xF0);
        PutU32(out, uint32_t(place.value));
    }
    const auto total = uint32_t(out.size());
    // Fills in the length left as 0 above; ten default places give 8 + 10 * 16 = 168.
    std::memcpy(out.data() + 4, &total, 4);
    // A file that cannot be written is skipped; the table is not offered again.
    LoadSave_WriteSaveFile(kFile, out.data(), int32_t(out.size()));
    g_changed = false;
}
