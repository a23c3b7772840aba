// The written text of each chunk of the current world. A chunk out of view does not change, so
// the text of its records is made once, when it leaves the view or is restored, and every save
// writes that text again as it is; a chunk in view is written anew by each save. A chunk out of
// view holds no tile records while its text is kept: they are made again from the text when the
// chunk comes back into view, is handed to a script, or is looked into.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "game/saves/packed_text.h"
#include "game/link/game_value.h"

class VVObjectBase;

// The texts of a chunk's records in the world file: its creature records and its tiles.
// The tiles' text of a chunk out of view is held packed.
struct CChunkText {
    std::shared_ptr<const std::string> creatures;
    std::shared_ptr<const CPackedText> tiles;
};

// Sets the keys a save leaves out of every tile to the restore's defaults.
void ChunkTexts_SetDefaults(VVObjectBase* self, const CValue& tiles);
// Forgets every text; the grid of the world about to be made or restored by the loader has this
// size (a loader of null once its room ends).
void ChunkTexts_Reset(VVObjectBase* loader, int32_t countX, int32_t countY);
// The texts of the chunk's records as they stand, the tiles' packed when asked.
CChunkText ChunkTexts_Of(VVObjectBase* self, const CValue& chunk, bool pack);
// Keeps the texts of the chunk of the cell as they stand.
void ChunkTexts_Keep(VVObjectBase* self, int32_t column, int32_t row, const CValue& chunk);
// Keeps the texts of the chunk of the cell, which has just left the view, and drops the chunk's
// tile records.
void ChunkTexts_Stow(VVObjectBase* self, int32_t column, int32_t row, const CValue& chunk);
// Keeps the texts of a chunk restored from the world file out of view, as the file's record holds
// them: the chunk holds neither its tile records nor its creature records, which are made from the
// texts when they are needed (and its world objects and creatures then made by its `load`).
void ChunkTexts_StowRestored(int32_t column, int32_t row, CChunkText texts, const CValue& chunk);
// The tile records of the chunk of the cell for a look that changes nothing; a chunk out of view
// has them made again from its text, and the few looked into last keep them.
CValue ChunkTexts_PeekTiles(const CValue& chunk, int32_t column, int32_t row);
// Forgets the kept texts of the cell, whose chunk may change from now on: the chunk holds its
// tile records again.
void ChunkTexts_Forget(int32_t column, int32_t row);
// The kept texts of the cell, or null.
const CChunkText* ChunkTexts_Find(int32_t column, int32_t row);
