// The scene of the player probes: a new game started from the menu's step, the camera kept on
// the player, and a cleared patch of real tiles around the player's tile.
#pragma once

#include <cstdint>

#include "game/link/game_value.h"

class VVObjectBase;

constexpr int32_t kPlayerObject = 103;

// Starts a new game on the first call; true once the overworld is loaded around the player
// (the camera then follows it at every call).
bool PlayerScene_Ready(VVObjectBase* self);
// Clears the tiles within radius of the player's tile (dry grass floor, no wall, floor, tilling
// or object), removes the drawn instances there other than the player and stands the player on the tile's centre.
void PlayerScene_Clear(VVObjectBase* self, int32_t radius);
// The tile dx columns and dy rows from the cleared centre.
CValue PlayerScene_Tile(VVObjectBase* self, int32_t dx, int32_t dy);
// The centre of the cleared patch's middle tile.
double PlayerScene_CentreX();
double PlayerScene_CentreY();
// A new stack of the item in hotbar column c (amount 0 empties it).
void PlayerScene_Give(VVObjectBase* self, int32_t column, int32_t item, int32_t amount);
