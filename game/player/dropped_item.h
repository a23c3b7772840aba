// Dropped items as the rest of the game reaches them: an item waits on the ground until the
// player takes it, unless its dropper lets it go after its minute, and the items lying in a world
// are written to its file and made again from it.
#pragma once

#include "game/link/game_value.h"

class VVObjectBase;

// Lets the item despawn after its minute on the ground. Gives the item.
CValue DroppedItem_Despawning(const CValue& item);

// The item's record in the world file: its position, its stack and whether and when it goes.
CValue DroppedItem_Record(VVObjectBase* self, const CValue& item);

// Makes the items of the records again, at rest where they lay. A value that is no array of
// records, and a record without a position or a stack of an item the game has, make nothing.
void DroppedItem_Restore(VVObjectBase* self, const CValue& records);
