// The cell of a checked world filled from a chunk record that passed its check: the record's
// texts as the file holds them, the tiles' packed, whether a boss is among its creatures and
// where its ladders stand.
#pragma once

#include "game/saves/checked_world.h"
#include "game/saves/save_check.h"

CCheckedCell CheckedCell_OfRecord(const CSaveSource& source, const CJsonNode& record);
