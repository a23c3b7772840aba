// The player's inventory as the rest of the game reaches it: stacks that find room or stay out,
// results given with what does not fit dropped at the player's feet, the held stack put away,
// and a grid read from a save file made one the game could have made. Row 0 lies hidden behind
// the inventory window's tab row, so nothing is ever put there.
#pragma once

#include "game/link/game_value.h"

class VVObjectBase;

// True when the stack holds nothing: no item, no units, or no stack at all (noone).
bool Inventory_IsEmpty(const CValue& stack);

// Puts the stack's units into the player's visible slots as add_item does: onto a stack of the
// same stackable item, else into the first empty slot; an item that does not stack takes one
// slot per unit. Gives the units that found no room, which stay in the stack.
double Inventory_Add(VVObjectBase* self, const CValue& stack);

// How many of the stack's units the player's visible slots have room for, as Inventory_Add
// would place them.
double Inventory_Room(VVObjectBase* self, const CValue& stack);

// Takes units off the stack: they become a new stack of its item, with a copy of its data.
CValue Inventory_Split(VVObjectBase* self, const CValue& stack, double units);

// Puts the stack into the player's inventory; the units without room are dropped at the
// player's feet. Gives the dropped item, or noone.
CValue Inventory_Give(VVObjectBase* self, const CValue& stack);

// The stack held on the pointer goes back into the inventory (or to the player's feet) and the
// hand is left empty.
void Inventory_StowHand(VVObjectBase* self);

// Empties slots without units, keeps one unit per slot of an item that does not stack and
// moves whatever lies in row 0 into the visible slots; what finds no room there is dropped at
// the player's feet.
void Inventory_Settle(VVObjectBase* self);
