// The written text of each chunk of the current world. A chunk out of view does not change, so
// the text of its records is made once, when it leaves the view or is restored, and every save
// writes that text again as it is; a chunk in view is written anew by each save.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "game/link/game_value.h"

class VVObjectBase;

// The texts of a chunk's records in the world file: its creature records and its tiles.
struct CChunkText {
    std::shared_ptr<const std::string> creatures;
    std::shared_ptr<const std::string> tiles;
};

// Forgets every text; the grid of the world about to be made or restored has this size.
void ChunkTexts_Reset(int32_t countX, int32_t countY);
// The texts of the chunk's records as they stand.
CChunkText ChunkTexts_Of(VVObjectBase* self, const CValue& chunk);
// Keeps the texts of the chunk of the cell, which has just left the view.
void ChunkTexts_Keep(VVObjectBase* self, int32_t column, int32_t row, const CValue& chunk);
// Keeps the texts of a chunk restored from the world file: the text of its tiles as the file's
// record holds them (taken before the restore adds the keys a save leaves out), its creatures as
// it recorded them.
void ChunkTexts_KeepRestored(VVObjectBase* self, int32_t column, int32_t row, std::string tiles,
                             const CValue& chunk);
// Forgets the kept texts of the cell, whose chunk may change from now on.
void ChunkTexts_Forget(int32_t column, int32_t row);
// The kept texts of the cell, or null.
const CChunkText* ChunkTexts_Find(int32_t column, int32_t row);
