// What the window scenarios share: a new game's overworld made ready around the player, the
// player's grid laid out, and the items counted everywhere.
#pragma once

#include <cstdint>
#include <string>

#include "game/link/game_value.h"

class VVObjectBase;

constexpr int32_t kGuiProbeWood = 88;
constexpr int32_t kGuiProbeRock = 75;
constexpr int32_t kGuiProbeSword = 85;
constexpr int32_t kGuiProbeStation = 62;

// Starts a new game on the first call, then waits for the overworld; once it is ready clears
// the ground around the player and returns true (every later call too). Keeps the camera on
// the player and creatures away from then on.
bool ProbeGui_World(VVObjectBase* self);
// Puts the pointer, the game's and the desktop's, on the game window's point (x, y) now.
void ProbeGui_PointAt(int32_t x, int32_t y);
// Empties the player's grid and hand.
void ProbeGui_ClearInventory(VVObjectBase* self);
// Puts a new stack in the player's slot.
void ProbeGui_Put(VVObjectBase* self, int32_t column, int32_t row, int32_t item, double amount);
// "c.r=item:amount" for every filled slot of the grid, column by column.
std::string ProbeGui_Grid(const CValue& owner);
// "item:amount" of the held stack, "empty" when nothing is held.
std::string ProbeGui_Hand();
// Units of the item in the player's grid, in the hand and lying in the world.
double ProbeGui_CountGrid(int32_t item);
double ProbeGui_CountHand(int32_t item);
double ProbeGui_CountWorld(VVObjectBase* self, int32_t item);
