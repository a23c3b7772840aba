// Sprite test games loaded through the real loader.
#include "tests/draw/sprite_game.h"

#include <cstring>

#include "runner/core/system/code_link.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/run/loader/load_error.h"
#include "tests/support/game_load.h"

datafile::SpriteRecord SpriteGame_Bitmap(datafile::DataFileWriter& file, const std::string& name,
                                         int32_t width, int32_t height) {
    datafile::SpriteRecord s;
    s.name = name;
    s.width = width;
    s.height = height;
    // Box edges are inclusive, so a 16 x 8 sprite gets right 15 and bottom 7.
    s.bboxRight = width - 1;
    s.bboxBottom = height - 1;
    s.frames.push_back(SpriteGame_Frame(file, int16_t(width), int16_t(height)));
    return s;
}

int32_t SpriteGame_Frame(datafile::DataFileWriter& file, int16_t w, int16_t h) {
    datafile::PageEntryRecord e;
    e.width = e.targetWidth = e.frameWidth = w;
    e.height = e.targetHeight = e.frameHeight = h;
    return int32_t(file.AddPageEntry(e));
}

bool SpriteGame_Load(const std::vector<uint8_t>& file) {
    return TestGame_Load(file, TestGame_FillWithoutCode);
}

// The flag is set before the load starts, so that TearDown unloads even after a load that fails or
// throws.
bool SpriteGameTest::Load() {
    m_loaded = true;
    return SpriteGame_Load(file.Build());
}

std::string SpriteGameTest::LoadError() {
    return LoadBytes(file.Build());
}

// Only CLoadError is turned into text; another exception leaves the method and fails the test.
// "(loaded)" means that no load error was thrown.
std::string SpriteGameTest::LoadBytes(const std::vector<uint8_t>& bytes) {
    m_loaded = true;
    try {
        TestGame_Load(bytes, TestGame_FillWithoutCode);
    } catch (const CLoadError& e) {
        return e.what();
    }
    return "(loaded)";
}

// Little-endian, lowest byte first. The caller must keep at + 3 inside the file, as nothing is
// checked here.
uint32_t SpriteGame_U32(const std::vector<uint8_t>& file, uint32_t at) {
    return uint32_t(file[at]) | uint32_t(file[at + 1]) << 8 | uint32_t(file[at + 2]) << 16 |
           uint32_t(file[at + 3]) << 24;
}

void SpriteGame_PutU32(std::vector<uint8_t>& file, uint32_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        file[at + uint32_t(i)] = uint8_t(value >> (8 * i));
}

// Starts past the 8-byte outer header and steps over each chunk's tag, length and data: a chunk at
// 8 with length 100 leads to 116. A found chunk's data starts at 16 or later, so 0 can't be
// mistaken for one.
uint32_t SpriteGame_ChunkData(const std::vector<uint8_t>& file, const char* tag) {
    for (uint32_t at = 8; at + 8 <= file.size(); at += 8 + SpriteGame_U32(file, at + 4))
        if (std::memcmp(&file[at], tag, 4) == 0) return at + 8;
    return 0;
}

void SpriteGameTest::TearDown() {
    Sprite_FreeAll();
    if (m_loaded) TestGame_Unload();
}
