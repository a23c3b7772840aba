// What the stations share: taking a recipe's materials from the player and handing results
// over as copies, so that no slot ever shares a stack with a recipe.
#pragma once

#include "game/link/game_value.h"

class VVObjectBase;

// True when the station's can_craft holds for the index.
bool Station_CanCraft(VVObjectBase* self, const CValue& index);
// Takes every material of the recipe out of the player's inventory, in order.
void Station_TakeMaterials(VVObjectBase* self, const CValue& recipe);
// Hands the materials of the recipe back to the player's inventory.
void Station_ReturnMaterials(VVObjectBase* self, const CValue& recipe);
// A new stack of the same item and amount as the stack.
CValue Station_CopyStack(VVObjectBase* self, const CValue& stack);
// The progress bar of a timed run, height pixels above the station: the empty bar and the
// left part of the full bar as far as the run has come.
void Station_DrawProgress(VVObjectBase* self, double height);
