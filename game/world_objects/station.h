// What the stations share: taking a recipe's materials from the player, handing results over as
// copies, so that no slot ever shares a stack with a recipe, and the timed stations' run kept in
// their saved record and dropped when they are broken.
#pragma once

#include "game/link/game_value.h"

class VVObjectBase;

// True when the station's can_craft holds for the index.
bool Station_CanCraft(VVObjectBase* self, const CValue& index);
// Takes every material of the recipe out of the player's inventory, in order.
void Station_TakeMaterials(VVObjectBase* self, const CValue& recipe);
// A new stack of the same item and amount as the stack.
CValue Station_CopyStack(VVObjectBase* self, const CValue& stack);
// The timed station's saved record: the world object's keys, the recipe of a run in progress
// (its index in the table, or noone) with the steps it has left and, with dish, a copy of the
// dish waiting on the station (or noone).
CValue Station_SaveRun(VVObjectBase* self, bool dish);
// Takes a saved record back. A recipe that is not one of the table's starts no run, the steps
// left are kept within the recipe's time, and a dish that is not a whole stack of an item is
// not taken.
void Station_LoadRun(VVObjectBase* self, const CValue& data, bool dish);
// What a broken timed station drops at its place: its own item, the materials of a run in
// progress and, with dish, the dish waiting on it. The station is left idle.
void Station_DropRun(VVObjectBase* self, bool dish);
// The progress bar of a timed run, height pixels above the station: the empty bar and the
// left part of the full bar as far as the run has come.
void Station_DrawProgress(VVObjectBase* self, double height);
