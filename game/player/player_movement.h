// How the player moves over the world, walking or rolling.
#pragma once

#include "game/link/game_value.h"

class VVObjectBase;

// Moves the player by dx, then from there by dy; an axis that a collision blocks stays still,
// and the player is held inside the world's bounds.
void PlayerMovement_Move(VVObjectBase* self, const CValue& dx, const CValue& dy);
