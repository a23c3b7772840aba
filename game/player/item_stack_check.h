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
// The same of a count of units.
bool ItemStack_IsUnitCount(double units);

// A stack read back from a save file, ready for use: a whole stack of an item the game has (one
// without a data struct gets the item's default data), or else a new empty stack.
CValue ItemStack_Loaded(VVObjectBase* self, const CValue& stack);

// A grid read back from a save file keeps one unit to a slot of an item that does not stack, as
// the inventory does: the surplus units move into the grid's empty slots as far as there are
// any, each with a copy of its stack's data.
void ItemStack_SpreadLoaded(VVObjectBase* self, const CValue& grid);
