// A fresh overworld for the creature scenarios: a new game started from a step of the menu, the
// camera kept on the player, and cleared ground around the player on which creatures are placed.
#pragma once

#include <cstdint>

#include "game/link/game_value.h"

class VVObjectBase;

struct CreatureWorld {
    int32_t phase = 0;
    int32_t steps = 0;
    // The centre of the player's tile, where the player stands once cleared.
    double cx = 0;
    double cy = 0;
};

// Starts the new game on the first call and keeps the camera on the player; true once the
// overworld around the player is loaded. Prints no_world and ends the game when it never is.
bool CreatureWorld_Ready(VVObjectBase* self, CreatureWorld* world);
// Keeps the camera on the player, as the game's camera does; the world's window follows it.
void CreatureWorld_Follow(VVObjectBase* self);
// Makes the tiles in columns [-left, right] and rows [-rows, rows] around the player's tile dry
// land without walls or objects, puts the player on its tile's centre, removes every creature,
// sets the day and holds back the night spawner.
void CreatureWorld_Clear(VVObjectBase* self, CreatureWorld* world, int32_t left, int32_t right,
                         int32_t rows);
// Puts a wall on the tile at the room position, or takes it away.
void CreatureWorld_SetWall(VVObjectBase* self, double x, double y, bool wall);
// The time of day of the day clock (0.7 and above is night).
void CreatureWorld_SetSun(double sun);
// A new instance of the object at the position.
CValue CreatureWorld_Place(VVObjectBase* self, int32_t object, double x, double y);
