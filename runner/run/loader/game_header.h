// The game header chunk (GEN8): read once in the header pass for the window and the names,
// and again in the chunk pass for the room order and the game speed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CWadChunk;

// Option flag bits of the header that the runner tests.
constexpr uint32_t HEADER_OPTION_FULLSCREEN = 0x1;
constexpr uint32_t HEADER_OPTION_KEEP_ASPECT = 0x10;
constexpr uint32_t HEADER_OPTION_SHOW_CURSOR = 0x20;
constexpr uint32_t HEADER_OPTION_RESIZABLE = 0x40;
constexpr uint32_t HEADER_OPTION_STEAM = 0x1000;
constexpr uint32_t HEADER_OPTION_ROAMING_SAVE = 0x2000;
constexpr uint32_t HEADER_OPTION_BORDERLESS = 0x4000;
constexpr uint32_t HEADER_OPTION_EXTENSION_FLAG = 0x10000;

struct GameHeaderState {
    // The header's data in the image (second pass).
    const uint8_t* header = nullptr;
    int32_t bytecodeVersion = 0;
    // Bytecode version 15 and later: the new code, variable and function layouts.
    bool newCodeLayout = false;
    std::string configName = "Default";
    std::string gameName;
    std::string displayName;
    // The game id and the 16 identifier bytes after it.
    uint8_t identity[20] = {};
    uint32_t gameId = 0;
    int32_t windowWidth = 800;
    int32_t windowHeight = 480;
    uint32_t optionFlags = 2;
    // The copy of the window size kept for window changes.
    int32_t windowChangeWidth = 800;
    int32_t windowChangeHeight = 480;
    bool debug = false;
    uint64_t featureMask = ~uint64_t(0);
    // Code units bind to compiled functions.
    bool compiledMode = true;
    // Option bit 0x10000, reported to native extensions.
    bool extensionFlag = false;
    // For the room module: the ids placed in the data file's rooms and the room order.
    uint32_t lastObjectId = 0;
    uint32_t lastTileId = 0;
    std::vector<int32_t> roomOrder;
    // For the frame clock: frames per second (bytecode version 14 and later), else 0.
    float gameSpeed = 0.0f;
};

extern GameHeaderState g_GameHeader;

// The header pass's reading: names, flags, window size; then every built-in is registered
// unless the table holds rows already.
void Header_Read(const CWadChunk& chunk);
// The chunk pass's reading.
void GEN8_Load(const CWadChunk& chunk);
// Back to the defaults (no header read), the variable naming the header chose included.
void Header_Reset();
