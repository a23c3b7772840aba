// What the save files' checks ask of the game, taken at once on the game's thread so that a
// check then runs on any thread without a call into the game: the chunk loader's grid, which
// objects and sprites there are and what they are, the biomes.
#pragma once

#include <cstdint>
#include <vector>

class VVObjectBase;

// What an object index is.
enum ESaveObject : uint8_t {
    SAVE_OBJECT_EXISTS = 1,
    // A descendant (not the object itself) of the creatures' base, of the world objects' base, of
    // the boss.
    SAVE_OBJECT_BELOW_ENTITY = 2,
    SAVE_OBJECT_BELOW_WORLD_OBJECT = 4,
    SAVE_OBJECT_BELOW_GOLEM = 8,
};

struct CSaveFacts {
    // The grid: its columns and rows, a chunk's side and a tile's in pixels, a chunk's tiles
    // along a side, and its far sides, from 0, along x and y.
    int32_t countX = 0;
    int32_t countY = 0;
    double chunkSide = 0;
    double tileSide = 0;
    int32_t tiles = 0;
    double farX = 0;
    double farY = 0;
    // By index: the objects (ESaveObject), the items of the item table, the sprites that
    // exist, the sprites with a row in the wall table.
    std::vector<uint8_t> objects;
    std::vector<bool> items;
    std::vector<bool> sprites;
    std::vector<bool> walls;
    int32_t biomes = 0;
    // The tolerance of the script's comparisons.
    double epsilon = 0;
};

// The grid's facts alone.
CSaveFacts SaveFacts_Grid();
// Every fact.
CSaveFacts SaveFacts_Take(VVObjectBase* self);
