// A world file that passed its check, as the room's chunk loader restores it: the head's values
// and, cell by cell of the loader's grid, the texts of the chunk records as the file holds them.
// Nothing of it is a script value, so it is made on a worker thread; a chunk's records become
// script values only when the chunk comes into view, is handed to a script or is looked into.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/link/game_value.h"
#include "game/saves/packed_text.h"

class VVObjectBase;

// One cell of the grid. A cell without a record ("defined" false) holds nothing else.
struct CCheckedCell {
    bool defined = false;
    // The record's "tile_data" text, packed.
    std::shared_ptr<const CPackedText> tiles;
    // The record's "culled_entities" and "dropped_items" texts ("[]" when the record has none).
    std::shared_ptr<const std::string> creatures;
    std::string items;
    // Among the creatures is one that is not culled with its chunk (the boss, of the stone golem's
    // kind), which the restore makes at once.
    bool boss = false;
    // The centres of the tiles whose world object is a ladder.
    std::vector<std::pair<double, double>> ladders;
};

struct CCheckedWorld {
    double seed = 0;
    double time = 0;
    int32_t countX = 0;
    int32_t countY = 0;
    // Column by column: cell (column, row) is cells[column * countY + row].
    std::vector<CCheckedCell> cells;
};

// The checked world of a world file's parsed struct, as the chunk loader reads one: the cells of
// a grid of that size, each taken from the struct's chunks[column][row], whatever else they hold.
std::unique_ptr<CCheckedWorld> CheckedWorld_FromValue(VVObjectBase* self, const CValue& world,
                                                      int32_t countX, int32_t countY);
