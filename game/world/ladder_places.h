// The places of the ladders of the current world room: those its world file restored and those
// built since (a ladder is never taken down), so that the nearest is found whether its chunk is
// in view or not.
#pragma once

#include "game/link/game_value.h"

// Forgets every place: a world room starts.
void LadderPlaces_Reset();
// Records a ladder restored from the world file, on the tile centred at (x, y).
void LadderPlaces_Add(double x, double y);
// Records the ladder just built on the tile.
void LadderPlaces_AddBuilt(const CValue& tile);
// The centre of the tile of the ladder nearest to (x, y); false when the world has none.
bool LadderPlaces_Nearest(double x, double y, double* ladderX, double* ladderY);
