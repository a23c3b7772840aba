// The background table read from the "BGND" chunk. Tile tables stay in the data file.
#include "runner/gfx/background.h"

#include <cstring>
#include <string>

#include "runner/run/image_view.h"
#include "runner/run/wad_chunk.h"

namespace {

// Loads the background and tileset table from its chunk and answers lookups by index or name.
// Background_Load frees the old table, then has ReadEntry check and decode each entry whose offset
// is not zero. Page entries and tile tables are kept as pointers into the data image, so the image
// must outlive the backgrounds. Pointers from Background_Get and Background_GetName end with the
// next load or free.
constexpr uint32_t kEntrySize = 64;
constexpr int32_t kTilesetVersion = 2;

// The two vectors run in parallel; a slot without a background holds null and an empty name.
struct Table {
    std::vector<CBackground*> backgrounds;
    std::vector<std::string> names;
};

Table& TheTable() {
    static Table* table = new Table;
    return *table;
}

CBackground* ReadEntry(const CImageView& r, uint32_t at, std::string& name) {
    // Only the first 24 bytes are checked here, enough to reach the version at offset 20. The full
    // 64 are required once the version shows tileset fields.
    r.NeedTable(at, 1, 24, "a background entry");
    const char* text = r.Text(r.U32(at), "a background name");
    name = text ? text : "";
    auto* b = new CBackground;
    b->transparent = r.U32(at + 4) != 0;
    b->smooth = r.U32(at + 8) != 0;
    b->preload = r.U32(at + 12) != 0;
    const uint32_t entry = r.U32(at + 16);
    if (entry != 0) {
        r.NeedTable(entry, 1, 22, "a background's page entry");
        b->pageEntry = r.At(entry);
    }
    if (r.I32(at + 20) < kTilesetVersion) return b;
    r.NeedTable(at, 1, kEntrySize, "a tileset entry");
    b->tileWidth = r.I32(at + 24);
    b->tileHeight = r.I32(at + 28);
    b->borderX = r.I32(at + 32);
    b->borderY = r.I32(at + 36);
    b->columns = r.I32(at + 40);
    b->framesPerTile = r.I32(at + 44);
    b->tileCount = r.I32(at + 48);
    b->maskSprite = r.I32(at + 52);
    // The low half comes first: 5 followed by 1 gives 4294967301.
    b->frameTime = int64_t(uint64_t(r.U32(at + 56)) | uint64_t(r.U32(at + 60)) << 32);
    if (b->framesPerTile < 0 || b->tileCount < 0) {
        // The counts are copied because the background is deleted before the message uses them.
        const int32_t tiles = b->tileCount;
        const int32_t frames = b->framesPerTile;
        delete b;
        r.Fail("a tileset has %d tiles of %d frames", tiles, frames);
    }
    // Widening before the multiplication keeps a large product from wrapping at 32 bits.
    r.NeedTable(at + kEntrySize, uint64_t(b->tileCount) * uint64_t(b->framesPerTile), 4,
                "a tileset's tile table");
    b->tiles = r.At(at + kEntrySize);
    return b;
}

} // namespace

// With 4 frames per tile, tile 3 at frame 2 is entry 14, read from byte 56. An entry out of range,
// or a background without a table, gives 0.
uint32_t CBackground::Tile(int64_t entry) const {
    if (!tiles || entry < 0 || entry >= int64_t{tileCount} * framesPerTile) return 0;
    uint32_t tile;
    std::memcpy(&tile, tiles + 4 * entry, 4);
    return tile;
}

void Background_Load(const CWadChunk& chunk) {
    Background_FreeAll();
    const uint32_t count = chunk.U32(0);
    chunk.NeedTable(4, count, 4, "the background list");
    const WadImage& image = chunk.Image();
    const CImageView r(image.start, image.size, "BGND");
    Table& t = TheTable();
    t.backgrounds.assign(count, nullptr);
    t.names.assign(count, std::string());
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = chunk.U32(4 + 4 * uint64_t(i));
        // A zero offset leaves the slot null, so later backgrounds keep their index.
        if (offset != 0) t.backgrounds[i] = ReadEntry(r, offset, t.names[i]);
    }
}

void Background_FreeAll() {
    Table& t = TheTable();
    for (CBackground* b : t.backgrounds)
        delete b;
    t.backgrounds.clear();
    t.names.clear();
}

CBackground* Background_Get(int32_t index) {
    const Table& t = TheTable();
    return index >= 0 && index < int32_t(t.backgrounds.size()) ? t.backgrounds[index] : nullptr;
}

bool Background_Exists(int32_t index) {
    return Background_Get(index) != nullptr;
}

int32_t Background_Find(const char* name) {
    const Table& t = TheTable();
    // Empty slots are skipped, so searching for an empty name cannot match one.
    for (size_t i = 0; i < t.backgrounds.size(); ++i)
        if (t.backgrounds[i] && name && t.names[i] == name) return int32_t(i);
    return -1;
}

const char* Background_GetName(int32_t index) {
    return Background_Exists(index) ? TheTable().names[size_t(index)].c_str() : "<undefined>";
}

void Background_GetIds(std::vector<int32_t>& ids) {
    const Table& t = TheTable();
    // Indices are appended in ascending order; what ids already held stays.
    for (size_t i = 0; i < t.backgrounds.size(); ++i)
        if (t.backgrounds[i]) ids.push_back(int32_t(i));
}
