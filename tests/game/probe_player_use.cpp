// "player_use": the player's use action and its breaking blow on chosen tiles with chosen items,
// one case at a time on a tile beside the player, which the probe prepares and selects; the
// player is held in its menu state so that its own steps leave the fields alone. Prints what
// each use or blow changed.
#include <string>

#include "game/link/game_script.h"
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_id_map.h"
#include "tests/game/game_probe.h"
#include "tests/game/probe_objects.h"
#include "tests/game/probe_player_scene.h"

// Waits for the scene, then within one step runs the use cases, the lasso and the breaking blows.
// Each case follows the same path: empty the inventory, give one stack in hotbar column 0, prepare
// the tile and the player, call a single player method, print the fields it may have changed and
// clean up. All cases run on the same few tiles, so a case relies on the clean-up of the one
// before it.
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(id)
GAME_BUILTIN_VAR(object_index)
GAME_BUILTIN_VAR(image_xscale)
GAME_VAR(state)
GAME_VAR(selected_tile)
GAME_VAR(selected_hotbar_slot)
GAME_VAR(using_controller)
GAME_VAR(last_move_x)
GAME_VAR(last_move_y)
GAME_VAR(in_boat)
GAME_VAR(food)
GAME_VAR(inventory)
GAME_VAR(object)
GAME_VAR(wall_tile)
GAME_VAR(water)
GAME_VAR(tilled)
GAME_VAR(floor_tile)
GAME_VAR(sprite)
GAME_VAR(pixel_x)
GAME_VAR(pixel_y)
GAME_VAR(throw_dir)
GAME_VAR(life)
GAME_VAR(wall_life)
GAME_VAR(sprite_id)
GAME_VAR(chunk)
GAME_VAR(item_data)
GAME_VAR(mining_level)
GAME_VAR(set_wall_tile)
GAME_VAR(break_tile)
GAME_VAR(use_hotbar)
GAME_VAR(get_total_item)
GAME_FUNCTION(instance_create_layer)
GAME_FUNCTION(instance_destroy)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(instance_number)
GAME_FUNCTION(instance_find)
GAME_FUNCTION(array_set)

namespace {

constexpr int32_t kNoone = -4;
constexpr int32_t kWallStone = 7;
constexpr int32_t kObjRock = 105;
constexpr int32_t kObjCropWheat = 24;
constexpr int32_t kObjLasso = 93;
constexpr int32_t kObjItem = 89;
constexpr int32_t kItemBoat = 58;
constexpr int32_t kWoodFloor = 89;
// The inventory's full size, 7 x 5 = 35 slots, used to fill or empty all of it. PlayerScene_Give
// reads the row count from the player instead, so the two must agree.
constexpr int32_t kColumns = 7;
constexpr int32_t kRows = 5;
constexpr int32_t kPatience = 1000;

const CValue kPlayer(kPlayerObject);

enum TileObject { NO_OBJECT, ROCK, CROP };

// One row is the complete starting state for a use. The row "floor" gives two of item 66 and
// selects a tilled grass tile with no floor, wall or object, with food at 12; its results are
// printed under use_floor_.
struct UseCase {
    const char* name;
    int32_t item, amount;
    bool water, tilled;
    // The sprite is the ground itself, while floor is what has been laid on it, with noone for
    // nothing.
    int32_t sprite, floor;
    bool wall;
    TileObject object;
    bool inBoat;
    double food;
    // Puts one of the case's item in all 35 slots, so that nothing can be added to an empty slot.
    bool fullInventory;
};

// Items: 58 boat, 59 bread, 60 chest, 65 fishing pole, 66 wood floor, 79 wheat seed, 85 sword,
// 86 hoe. Floors: 39 grass, 38 tillable, 40 sand.
const UseCase kCases[] = {
    {"floor", 66, 2, false, true, 39, kNoone, false, NO_OBJECT, false, 12, false},
    {"floor_again", 66, 2, false, false, 39, kWoodFloor, false, NO_OBJECT, false, 12, false},
    {"floor_under_rock", 66, 2, false, false, 39, kNoone, false, ROCK, false, 12, false},
    {"floor_water", 66, 2, true, false, 39, kNoone, false, NO_OBJECT, false, 12, false},
    {"place_tilled", 60, 1, false, true, 39, kNoone, false, NO_OBJECT, false, 12, false},
    {"place_wall", 60, 1, false, false, 39, kNoone, true, NO_OBJECT, false, 12, false},
    {"place_on_rock", 60, 2, false, false, 39, kNoone, false, ROCK, false, 12, false},
    {"plant_untilled", 79, 3, false, false, 39, kNoone, false, NO_OBJECT, false, 12, false},
    {"plant_tilled", 79, 3, false, true, 39, kNoone, false, NO_OBJECT, false, 12, false},
    {"hoe_untill_sand", 86, 1, false, true, 40, kNoone, false, NO_OBJECT, false, 12, false},
    {"hoe_floor", 86, 1, false, false, 39, kWoodFloor, false, NO_OBJECT, false, 12, false},
    {"hoe_sand", 86, 1, false, false, 40, kNoone, false, NO_OBJECT, false, 12, false},
    {"hoe_38", 86, 1, false, false, 38, kNoone, false, NO_OBJECT, false, 12, false},
    {"eat", 59, 2, false, false, 39, kNoone, false, NO_OBJECT, false, 12, false},
    {"eat_full", 59, 2, false, false, 39, kNoone, false, NO_OBJECT, false, 20, false},
    {"eat_on_rock", 59, 2, false, false, 39, kNoone, false, ROCK, false, 12, false},
    {"pole_land", 65, 1, false, false, 39, kNoone, false, NO_OBJECT, false, 12, false},
    {"boat_land", 58, 1, false, false, 39, kNoone, false, NO_OBJECT, false, 12, false},
    {"board", 58, 1, true, false, 39, kNoone, false, NO_OBJECT, false, 12, false},
    {"leave_full", 85, 1, false, false, 39, kNoone, false, NO_OBJECT, true, 12, true},
    {"leave_onto_rock", 85, 1, false, false, 39, kNoone, false, ROCK, true, 12, false},
    {"leave_onto_crop", 85, 1, false, false, 39, kNoone, false, CROP, true, 12, false},
};

void Print(const std::string& name, const CValue& value) {
    Probe_Print(name, value);
}

// Counts the item over the inventory through the player's own method, not just in the held stack.
double Total(VVObjectBase* self, int32_t item) {
    return Game_CallMethodOf(self, kPlayer, v_get_total_item, item).Real();
}

void FillInventory(VVObjectBase* self, int32_t item) {
    const CValue inventory = Game_GetOf(kPlayer, v_inventory);
    for (int32_t c = 0; c < kColumns; ++c)
        for (int32_t r = 0; r < kRows; ++r)
            Game_Call(self, f_array_set, inventory[c], r,
                      Game_Script(lfc_Script_scr_create_itemstack, self, item, 1));
}

// Empty slots hold a stack with no item and amount 0, not a bare noone, so the game's code still
// finds a stack in every slot.
void EmptyInventory(VVObjectBase* self) {
    const CValue inventory = Game_GetOf(kPlayer, v_inventory);
    for (int32_t c = 0; c < kColumns; ++c)
        for (int32_t r = 0; r < kRows; ++r)
            Game_Call(self, f_array_set, inventory[c], r,
                      Game_Script(lfc_Script_scr_create_itemstack, self, kNoone, 0));
}

// Only creates the instance at the tile's corner. The caller must write the returned id, or noone,
// into the tile's object field.
CValue MakeObject(VVObjectBase* self, const CValue& tile, TileObject kind) {
    if (kind == NO_OBJECT) return kNoone;
    return Game_Call(self, f_instance_create_layer, Game_GetOf(tile, v_pixel_x),
                     Game_GetOf(tile, v_pixel_y), "Instances",
                     kind == ROCK ? kObjRock : kObjCropWheat);
}

// Writes every field of the row even when it equals the default, because the previous use may have
// changed the tile, the player or the inventory.
void RunCase(VVObjectBase* self, const UseCase& c, const CValue& tile) {
    EmptyInventory(self);
    // Filling comes before PlayerScene_Give, which then replaces the hotbar slot of column 0 with
    // the case's own amount.
    if (c.fullInventory) FillInventory(self, c.item);
    PlayerScene_Give(self, 0, c.item, c.amount);
    Game_SetOf(tile, v_water, c.water);
    Game_SetOf(tile, v_tilled, c.tilled);
    Game_SetOf(tile, v_sprite, c.sprite);
    Game_SetOf(tile, v_floor_tile, c.floor);
    Game_SetOf(tile, v_wall_tile, c.wall ? kWallStone : kNoone);
    const CValue made = MakeObject(self, tile, c.object);
    Game_SetOf(tile, v_object, made);
    // An earlier case may have moved the player, as boarding or leaving a boat can, and the
    // printed offsets are measured from this centre.
    Game_SetOf(kPlayer, v_x, PlayerScene_CentreX());
    Game_SetOf(kPlayer, v_y, PlayerScene_CentreY());
    Game_SetOf(kPlayer, v_in_boat, c.inBoat);
    Game_SetOf(kPlayer, v_food, c.food);
    Game_SetOf(kPlayer, v_selected_tile, tile);

    Game_CallMethodOf(self, kPlayer, v_use_hotbar);

    const std::string name = std::string("use_") + c.name;
    // Read back from the tile after the use, since the use may have placed an object of its own.
    // What gets printed is its object index, because instance ids are no steady result.
    const CValue object = Game_GetOf(tile, v_object);
    Print(name + "_held", Total(self, c.item));
    Print(name + "_object",
          object == CValue(kNoone) ? CValue(kNoone) : Game_GetOf(object, v_object_index));
    Print(name + "_tilled", Game_GetOf(tile, v_tilled));
    Print(name + "_floor", Game_GetOf(tile, v_floor_tile));
    Print(name + "_boat", Game_GetOf(kPlayer, v_in_boat));
    Print(name + "_food", Game_GetOf(kPlayer, v_food));
    // These offsets are in pixels, so a move of one tile to the right prints 64.
    Print(name + "_dx", Game_GetOf(kPlayer, v_x).Real() - PlayerScene_CentreX());
    Print(name + "_dy", Game_GetOf(kPlayer, v_y).Real() - PlayerScene_CentreY());
    // Counted apart from the held item, because the rows that leave a boat hold a sword and a
    // returned boat would otherwise not show.
    Print(name + "_boats", Total(self, kItemBoat));
    // Dropped items are counted first and then destroyed, so that they don't appear in the next
    // case's count.
    Print(name + "_dropped", ProbeObjects_DroppedCounts(self));
    ProbeObjects_DestroyAll(self, kObjItem);
    Print(name + "_state", Game_GetOf(kPlayer, v_state));
    // Removes the object that the tile holds after the use, whether this case made it or the use
    // placed it.
    if (object != CValue(kNoone)) Game_Call(self, f_instance_destroy, object);
    Game_SetOf(tile, v_object, kNoone);
}

// With the keys and no movement yet the lasso flies to the right; a second use recalls it.
void Lasso(VVObjectBase* self, const CValue& tile) {
    EmptyInventory(self);
    PlayerScene_Give(self, 0, 73, 1);
    Game_SetOf(kPlayer, v_using_controller, true);
    Game_SetOf(kPlayer, v_last_move_x, 0);
    Game_SetOf(kPlayer, v_last_move_y, 0);
    Game_SetOf(kPlayer, v_selected_tile, tile);
    Game_CallMethodOf(self, kPlayer, v_use_hotbar);
    Print("lasso_count", Game_Call(self, f_instance_number, kObjLasso));
    // Reads the first lasso instance, so this has to be printed before the second use recalls it.
    Print("lasso_dir", Game_GetOf(Game_Call(self, f_instance_find, kObjLasso, 0), v_throw_dir));
    Print("lasso_held", Total(self, 73));
    // The same call as the first throw. Only the lasso already in flight makes it a recall, so
    // nothing may remove that lasso in between.
    Game_CallMethodOf(self, kPlayer, v_use_hotbar);
    Print("lasso_recalled", Game_Call(self, f_instance_exists, kObjLasso));
}

// Breaking: the blow's target and what it hit.

struct BreakCase {
    // One row says what the blow is struck with and what stands on the tile. Rock and wall may
    // both be set, which shows which of the two takes the damage.
    const char* name;
    int32_t item;
    bool rock, wall;
    int32_t column;   // the tile's column from the player's: 1 right, -1 left, 0 its own
    bool weakPickaxe; // the pickaxe's mining level lowered to 0 for the blow
};

// Items: 84 pickaxe (mining level 1), 85 sword. The stone wall and the rock need level 1.
const BreakCase kBreaks[] = {
    {"pickaxe_rock_over_wall", 84, true, true, 1, false},
    {"sword_rock", 85, true, false, 1, false},
    {"pickaxe_wall", 84, false, true, 1, false},
    {"hand_wall", kNoone, false, true, 1, false},
    {"sword_wall", 85, false, true, 1, false},
    {"weak_pickaxe_wall", 84, false, true, 1, true},
    {"pickaxe_wall_left", 84, false, true, -1, false},
    {"pickaxe_own_tile", 84, false, true, 0, false},
};

// Looks up its own tile, because the rows strike to the right, to the left and on the player's own
// tile. A row without an item strikes with an empty hand.
void RunBreak(VVObjectBase* self, const BreakCase& c) {
    const CValue tile = PlayerScene_Tile(self, c.column, 0);
    EmptyInventory(self);
    PlayerScene_Give(self, 0, c.item, c.item == kNoone ? 0 : 1);
    // The record in item_data belongs to the item type, not to one stack. Lowering its level
    // affects every pickaxe until it is put back below.
    const CValue record = Game_GetGlobal(v_item_data)[84];
    if (c.weakPickaxe) Game_SetOf(record, v_mining_level, 0);
    // The wall is set through the chunk's own method and not by writing the field as RunCase does;
    // the blow's effect is then read from the tile's wall_life.
    if (c.wall)
        Game_CallMethodOf(self, Game_GetOf(tile, v_chunk), v_set_wall_tile, tile, kWallStone);
    // Without a rock this is noone, so the tile's object field is written in every case.
    const CValue rock = MakeObject(self, tile, c.rock ? ROCK : NO_OBJECT);
    Game_SetOf(tile, v_object, rock);
    Game_SetOf(kPlayer, v_x, PlayerScene_CentreX());
    Game_SetOf(kPlayer, v_y, PlayerScene_CentreY());
    // Facing away from the result, so that the blow has to turn the player.
    Game_SetOf(kPlayer, v_image_xscale, c.column < 0 ? 1 : -1);
    Game_SetOf(kPlayer, v_selected_tile, tile);

    Game_CallMethodOf(self, kPlayer, v_break_tile);

    const std::string name = std::string("break_") + c.name;
    // A rock or wall that the case doesn't have prints as noone, so every case gives the same set
    // of names.
    Print(name + "_rock", c.rock ? Game_GetOf(rock, v_life) : CValue(kNoone));
    Print(name + "_wall", c.wall ? Game_GetOf(tile, v_wall_life) : CValue(kNoone));
    // The player starts facing away: for a tile on the right it begins at -1, so a printed value
    // of 1 means the blow turned it.
    Print(name + "_xscale", Game_GetOf(kPlayer, v_image_xscale));
    Print(name + "_sprite", Game_GetOf(kPlayer, v_sprite_id));
    Print(name + "_state", Game_GetOf(kPlayer, v_state));
    // Restored in every case, lowered or not, so that the next pickaxe row starts from level 1.
    Game_SetOf(record, v_mining_level, 1);
    if (c.rock) Game_Call(self, f_instance_destroy, rock);
    Game_SetOf(tile, v_object, kNoone);
    Game_SetOf(tile, v_wall_tile, kNoone);
}

int32_t g_frame = 0;

// Repeats a step until the scene is ready or the patience runs out, then does everything at once.
// Clearing must come before any tile is looked up, since it sets the centre.
void UseStep(VVObjectBase* self) {
    const bool ready = PlayerScene_Ready(self);
    if (++g_frame > kPatience) {
        Print("no_world", 1);
        Probe_End(self);
        return;
    }
    if (!ready) return;
    PlayerScene_Clear(self, 3);
    Game_SetOf(kPlayer, v_state, "IN_MENU");
    // Column 0 is where the cases put their stack, so the selected slot has to match.
    Game_SetOf(kPlayer, v_selected_hotbar_slot, 0);
    // The tile to the right of the player serves all the use cases and the lasso; RunBreak finds
    // its tiles itself.
    const CValue tile = PlayerScene_Tile(self, 1, 0);
    for (const UseCase& c : kCases)
        RunCase(self, c, tile);
    Lasso(self, tile);
    for (const BreakCase& c : kBreaks)
        RunBreak(self, c);
    Probe_End(self);
}

// The unnamed namespace keeps this name and g_frame apart from those of the other probes, which
// use the same ones.
const bool g_registered = Probe_Register({"player_use", [](VVObjectBase*, int32_t) {}, UseStep});

} // namespace
