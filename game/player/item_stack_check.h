// The checks a stack read back from a save file passes before the game uses it.
#pragma once

#include "game/link/game_value.h"

class VVObjectBase;

// True when the value names an item: an object asset with a record in the item table. Other
// objects, other assets and numbers that name no object are not items.
bool ItemStack_IsItem(VVObjectBase* self, const CValue& item);

// True when the value is a whole number of units from 0 up to the most the game counts in ones
// (stacks are not capped at a full stack: merges add up without limit).
bool ItemStack_IsUnits(const CValue& amount);
