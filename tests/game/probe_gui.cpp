// The window scenarios' shared scene: the overworld around the player, the pointer on the
// played-back mouse, the player's grid, and item counts.
#include "tests/game/probe_gui.h"

#include <SDL.h>

#include "game/link/game_script.h"
#include "runner/input/io_state.h"
#include "tests/game/game_probe.h"
#include "tests/game/probe_block.h"

// Readies a live game for the window scenarios and reads its item stacks back as text or totals.
// ProbeGui_World is polled step by step and moves g_phase forward until the overworld can be used,
// then goes on holding the camera and removing creatures. The grid and hand functions need only a
// player instance with an inventory, not that prepared world. Writes replace whole stacks, and an
// empty slot is a stack whose item is kNoone, so the readers can look into every slot alike.
GAME_BUILTIN_VAR(room)
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_VAR(generating)
GAME_VAR(loading)
GAME_VAR(center)
GAME_VAR(object)
GAME_VAR(wall_tile)
GAME_VAR(water)
GAME_VAR(inventory)
GAME_VAR(inv_columns)
GAME_VAR(inv_rows)
GAME_VAR(in_hand)
GAME_VAR(item_asset)
GAME_VAR(amount)
GAME_VAR(itemstack)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(instance_destroy)
GAME_FUNCTION(instance_number)
GAME_FUNCTION(instance_find)
GAME_FUNCTION(variable_instance_set)
GAME_FUNCTION(array_set)

namespace {

constexpr int32_t kRoomOverworld = 2;
constexpr int32_t kNoone = -4;
constexpr int32_t kTile = 64;
constexpr int32_t kObjCamera = 5;
constexpr int32_t kObjChunkLoader = 14;
constexpr int32_t kObjEntity = 36;
constexpr int32_t kObjItem = 89;
constexpr int32_t kObjPlayer = 103;
// Tiles cleared each way from the player: 11 x 11 = 121 of them, reaching 5 x 64 = 320 units.
constexpr int32_t kClearRadius = 5;

// 0: no game asked for yet; 1: waiting for the world; 2: ground cleared. It never goes back, so a
// process starts one new game.
int32_t g_phase = 0;

bool Exists(VVObjectBase* self, const CValue& instance) {
    return Game_Call(self, f_instance_exists, instance).Bool();
}

// Takes the place of the camera's center method and does nothing, so a call to it cannot undo the
// position FollowPlayer writes.
RValue* StayCentred(VVObjectBase*, VVObjectBase*, RValue* result, int32_t, RValue**) {
    return result;
}

void FollowPlayer(VVObjectBase* self) {
    if (!Exists(self, kObjPlayer) || !Exists(self, kObjCamera)) return;
    Game_SetOf(kObjCamera, v_center, Game_MakeMethod(StayCentred, self));
    Game_Call(self, f_variable_instance_set, kObjCamera, "x", Game_GetOf(kObjPlayer, v_x));
    Game_Call(self, f_variable_instance_set, kObjCamera, "y", Game_GetOf(kObjPlayer, v_y));
}

void RemoveCreatures(VVObjectBase* self) {
    // Index 0 is looked up afresh each time, since destroying an instance shifts the numbering of
    // the rest.
    while (Exists(self, kObjEntity))
        Game_Call(self, f_instance_destroy, Game_Call(self, f_instance_find, kObjEntity, 0));
}

// Dry, open ground without objects around the player.
void ClearGround(VVObjectBase* self) {
    const double px = Game_GetOf(kObjPlayer, v_x).Real();
    const double py = Game_GetOf(kObjPlayer, v_y).Real();
    for (int32_t i = -kClearRadius; i <= kClearRadius; ++i)
        for (int32_t j = -kClearRadius; j <= kClearRadius; ++j) {
            const CValue tile = ProbeBlock_TileAt(self, px + i * kTile, py + j * kTile);
            // No tile at this point, so there is nothing to write to.
            if (tile == CValue(kNoone)) continue;
            const CValue object = Game_GetOf(tile, v_object);
            if (object != CValue(kNoone) && Exists(self, object))
                Game_Call(self, f_instance_destroy, object);
            // Reset even when the object was just destroyed, or the tile would keep a reference to
            // a dead instance.
            Game_SetOf(tile, v_object, kNoone);
            Game_SetOf(tile, v_water, false);
            Game_SetOf(tile, v_wall_tile, kNoone);
        }
}

CValue Slot(int32_t column, int32_t row) {
    return Game_GetOf(kObjPlayer, v_inventory)[column][row];
}

// Gives 0 for another item, so callers can sum over slots unchecked: a stack of 5 of item 88 adds
// 5 for 88 and 0 for 75.
double Units(const CValue& stack, int32_t item) {
    return Game_GetOf(stack, v_item_asset) == CValue(item) ? Game_GetOf(stack, v_amount).Real() : 0;
}

} // namespace

void ProbeGui_PointAt(int32_t x, int32_t y) {
    // The game reads the window pointer, which the runner otherwise takes in at the next frame.
    g_IOState.deviceX[0] = x;
    g_IOState.deviceY[0] = y;
    // SDL numbers windows from 1; the first one found among ids 1 to 15 gets the pointer. With
    // none, only the game's own pointer is set.
    for (uint32_t id = 1; id < 16; ++id)
        if (SDL_Window* window = SDL_GetWindowFromID(id)) {
            SDL_WarpMouseInWindow(window, x, y);
            return;
        }
}

bool ProbeGui_World(VVObjectBase* self) {
    if (g_phase == 0) {
        Game_Script(lfc_Script_scr_new_game, self);
        g_phase = 1;
    }
    // Tested on every call, so the result turns false again if the player leaves the overworld.
    if (Game_GetBuiltin(self, v_room) != CValue(kRoomOverworld)) return false;
    FollowPlayer(self);
    if (g_phase == 1) {
        if (Game_GetGlobal(v_loading).Bool() || Game_GetGlobal(v_generating).Bool()) return false;
        if (!Exists(self, kObjChunkLoader)) return false;
        // The flags alone are not enough: ClearGround needs tiles, so the one under the player
        // must exist first.
        if (ProbeBlock_TileAt(self, Game_GetOf(kObjPlayer, v_x).Real(),
                              Game_GetOf(kObjPlayer, v_y).Real()) == CValue(kNoone))
            return false;
        ClearGround(self);
        g_phase = 2;
    }
    // Repeated on each ready call because creatures may appear later, whereas the ground is
    // cleared once.
    RemoveCreatures(self);
    return true;
}

void ProbeGui_ClearInventory(VVObjectBase* self) {
    for (int32_t c = 0; c < Game_GetOf(kObjPlayer, v_inv_columns).Int(); ++c)
        for (int32_t r = 0; r < Game_GetOf(kObjPlayer, v_inv_rows).Int(); ++r)
            ProbeGui_Put(self, c, r, kNoone, 0);
    Game_SetOf(kObjPlayer, v_in_hand,
               Game_Script(lfc_Script_scr_create_itemstack, self, kNoone, 0));
}

// Overwrites whatever the slot held, without merging. The column and row must lie inside the grid.
void ProbeGui_Put(VVObjectBase* self, int32_t column, int32_t row, int32_t item, double amount) {
    Game_Call(self, f_array_set, Game_GetOf(kObjPlayer, v_inventory)[column], row,
              Game_Script(lfc_Script_scr_create_itemstack, self, item, amount));
}

// Wood 5 at column 0, row 1 and rock 4 at column 2, row 1 give "0.1=88:5 2.1=75:4"; an empty grid
// gives "". The fixed order lets callers compare two results to detect a change.
std::string ProbeGui_Grid(const CValue& owner) {
    std::string text;
    const int32_t columns = Game_GetOf(owner, v_inv_columns).Int();
    const int32_t rows = Game_GetOf(owner, v_inv_rows).Int();
    for (int32_t c = 0; c < columns; ++c)
        for (int32_t r = 0; r < rows; ++r) {
            const CValue stack = Game_GetOf(owner, v_inventory)[c][r];
            if (Game_GetOf(stack, v_item_asset) == CValue(kNoone)) continue;
            if (!text.empty()) text += " ";
            text += std::to_string(c) + "." + std::to_string(r) + "=" +
                    std::to_string(Game_GetOf(stack, v_item_asset).Int()) + ":" +
                    std::to_string(Game_GetOf(stack, v_amount).Int());
        }
    return text;
}

std::string ProbeGui_Hand() {
    const CValue hand = Game_GetOf(kObjPlayer, v_in_hand);
    if (Game_GetOf(hand, v_item_asset) == CValue(kNoone)) return "empty";
    return std::to_string(Game_GetOf(hand, v_item_asset).Int()) + ":" +
           std::to_string(Game_GetOf(hand, v_amount).Int());
}

double ProbeGui_CountGrid(int32_t item) {
    double total = 0;
    const int32_t columns = Game_GetOf(kObjPlayer, v_inv_columns).Int();
    const int32_t rows = Game_GetOf(kObjPlayer, v_inv_rows).Int();
    for (int32_t c = 0; c < columns; ++c)
        for (int32_t r = 0; r < rows; ++r)
            total += Units(Slot(c, r), item);
    return total;
}

double ProbeGui_CountHand(int32_t item) {
    return Units(Game_GetOf(kObjPlayer, v_in_hand), item);
}

// Adds up amounts, not instances: dropped stacks of 3 and 2 count as 5.
double ProbeGui_CountWorld(VVObjectBase* self, int32_t item) {
    double total = 0;
    const int32_t n = Game_Call(self, f_instance_number, kObjItem).Int();
    for (int32_t i = 0; i < n; ++i)
        total +=
            Units(Game_GetOf(Game_Call(self, f_instance_find, kObjItem, i), v_itemstack), item);
    return total;
}
