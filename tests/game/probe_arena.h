// The boss arena in the caves as a stage for scenarios: a player made in the menu enters the
// caves with the arena and the ladder due, and its arrival builds them around it.
#pragma once

#include "game/link/game_value.h"

class VVObjectBase;

// From the menu's step: makes the player and goes to the caves.
void Arena_Enter(VVObjectBase* self);
// At each step: keeps the camera on the player; true once the arena stands and the boss exists.
bool Arena_Ready(VVObjectBase* self);
// The centre of the tile the player arrived on.
double Arena_CentreX();
double Arena_CentreY();
// The first stone golem, noone when there is none.
CValue Arena_Golem(VVObjectBase* self);
// Destroys every creature but the golem, so that none of the caves' own walks into the scene.
void Arena_ClearCreatures(VVObjectBase* self);
