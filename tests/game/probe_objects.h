// What the world-object scenarios share (probe_stations.cpp, probe_placed.cpp): a new game
// whose camera stays on the player, the cleared tiles around the player, objects placed as the
// player's placing does, the player's inventory written and printed, dropped items listed, and
// the window manager's methods stood in by ones that record their calls.
#pragma once

#include <cstdint>
#include <string>

#include "game/link/game_value.h"

class VVObjectBase;

// The tiles around the player's tile, by column and row offsets from it.
struct CProbeArea {
    double cx = 0;
    double cy = 0;

    CValue Tile(VVObjectBase* self, int32_t i, int32_t j) const;
    // The tiles within reach become dry land without walls, objects or tilling.
    void Clear(VVObjectBase* self, int32_t reach) const;
    // As the player places an item's object: at the tile's corner, stored in the tile, placed.
    CValue Place(VVObjectBase* self, int32_t i, int32_t j, int32_t object) const;
};

// Starts a new game at phase 0 (then phase 1) and keeps the camera on the player and the window
// manager stood in; false (and the game ended, "no_world" printed) once patience runs out.
bool ProbeObjects_Start(VVObjectBase* self, int32_t* phase);
// True once the world around the player is ready; the player then stands at its tile's centre,
// which is the area's centre.
bool ProbeObjects_AreaReady(VVObjectBase* self, CProbeArea* area);
bool ProbeObjects_WorldBusy();
bool ProbeObjects_Exists(VVObjectBase* self, const CValue& instance);
bool ProbeObjects_IsNoone(const CValue& value);
CValue ProbeObjects_TileAt(VVObjectBase* self, double x, double y);
// Runs the instance's Step event count times.
void ProbeObjects_Steps(const CValue& instance, int32_t count);
std::string ProbeObjects_Number(double value);

// The non-empty slots of an inventory owner, column by column: "c,r=item:amount;", leaving out
// the filler item (counted in fillers).
std::string ProbeObjects_InventoryText(const CValue& owner, int32_t filler,
                                       int32_t* fillers = nullptr);
CValue ProbeObjects_Stack(VVObjectBase* self, int32_t item, double amount);
void ProbeObjects_SetSlot(VVObjectBase* self, const CValue& owner, int32_t column, int32_t row,
                          const CValue& stack);
// Fills the player's inventory from "c,r=item:amount;..." where "*=item:amount" fills every
// slot not named; other slots are emptied.
void ProbeObjects_SetInventory(VVObjectBase* self, const std::string& layout);

void ProbeObjects_DestroyAll(VVObjectBase* self, int32_t object);
// The dropped items, "item:amount@dx,dy;" relative to the point, in the runner's order.
std::string ProbeObjects_DroppedText(VVObjectBase* self, double x, double y);
// How many units of each item lie dropped: "item:count;" by item.
std::string ProbeObjects_DroppedCounts(VVObjectBase* self);

// The window manager calls recorded so far: "name(object of the argument);".
std::string& ProbeObjects_WindowCalls();
