// Backgrounds: the background and tileset assets of the "BGND" chunk, by index and name.
#pragma once

#include <cstdint>
#include <vector>

class CWadChunk;

// A background; every background is also a tileset.
struct CBackground {
    bool transparent = false;
    bool smooth = false;
    bool preload = false;
    // The background's page entry in the data file (null for none).
    const uint8_t* pageEntry = nullptr;
    // The texture of a background made at run time (-1 for none).
    int32_t texture = -1;
    int32_t tileWidth = 0;
    int32_t tileHeight = 0;
    int32_t borderX = 0;
    int32_t borderY = 0;
    int32_t columns = 0;
    int32_t framesPerTile = 0;
    int32_t tileCount = 0;
    int32_t maskSprite = -1;
    int64_t frameTime = 0; // microseconds
    // tileCount x framesPerTile entries in the data file: the tile shown for a tile and frame.
    const uint8_t* tiles = nullptr;

    // The tile shown for the entry (tile x framesPerTile + frame).
    uint32_t Tile(int64_t entry) const;
};

// Reads the chunk; a malformed entry ends the load.
void Background_Load(const CWadChunk& chunk);
// Deletes every background and name.
void Background_FreeAll();
CBackground* Background_Get(int32_t index);
bool Background_Exists(int32_t index);
// The first index whose name is exactly the name, -1 when none.
int32_t Background_Find(const char* name);
// The name, or "<undefined>".
const char* Background_GetName(int32_t index);
void Background_GetIds(std::vector<int32_t>& ids);
