// Scenarios of the world objects played from input recordings (frames in
// objects_played_frames.h). The probe only sets the scene once the world is ready (cleared
// ground, the starting inventory, a grown tree, the save slot) and reads the game a few frames
// after each recorded action; the placing, using, crafting, breaking, saving and travelling are
// the recorded input's, through the player's own input and the real windows.
//  "objects_played_stations": a crafting station placed and crafted at, the cooking and
//  smelting stations and a chest made there and placed, a dish cooked and a rock smelted, the
//  chest filled and emptied, saves through the pause menu.
//  "objects_played_hole": a hole driller placed and started, crops tilled, planted and
//  harvested, a tree felled, the hole entered and the ladder climbed.
#include <string>

#include "game/saves/save_files.h"
#include "game/link/game_script.h"
#include "tests/game/game_probe.h"
#include "tests/game/objects_played_frames.h"
#include "tests/game/probe_gui.h"
#include "tests/game/probe_objects.h"
#include "tests/game/probe_player_scene.h"

GAME_BUILTIN_VAR(room)
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(object_index)
GAME_VAR(SAVE_SLOT)
GAME_VAR(paused)
GAME_VAR(generating)
GAME_VAR(loading)
GAME_VAR(state)
GAME_VAR(in_hand)
GAME_VAR(item_asset)
GAME_VAR(amount)
GAME_VAR(inventory)
GAME_VAR(open_guis)
GAME_VAR(object)
GAME_VAR(tilled)
GAME_VAR(pixel_x)
GAME_VAR(pixel_y)
GAME_VAR(page)
GAME_VAR(cooking)
GAME_VAR(cook_time)
GAME_VAR(cooked_item)
GAME_VAR(name)
GAME_VAR(sprite_id)
GAME_VAR(place)
GAME_VAR(max_age)
GAME_VAR(ladder_spawn_x)
GAME_VAR(ladder_spawn_y)
GAME_FUNCTION(instance_create_layer)
GAME_FUNCTION(instance_destroy)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(instance_find)

namespace {

using namespace ObjectsFrames;

constexpr int32_t kRoomOverworld = 2;
constexpr int32_t kRoomCaves = 3;
constexpr int32_t kNoone = -4;
constexpr int32_t kObjEntity = 36;
constexpr int32_t kObjForestTree = 42;
constexpr int32_t kObjGuiManager = 47;
constexpr int32_t kObjLadder = 90;
constexpr int32_t kItemBread = 59;
constexpr int32_t kItemCraftingStation = 62;
constexpr int32_t kItemGarlicBread = 69;
constexpr int32_t kItemGarlic = 71;
constexpr int32_t kItemHoleDrill = 72;
constexpr int32_t kItemRock = 75;
constexpr int32_t kItemSapling = 76;
constexpr int32_t kItemWildGarlic = 81;
constexpr int32_t kItemHoe = 86;
constexpr int32_t kItemWood = 88;
constexpr int32_t kPatience = 1600;

const CValue kPlayer(kPlayerObject);

void Print(const std::string& name, const CValue& value) {
    Probe_Print(name, value);
}

bool Exists(VVObjectBase* self, const CValue& instance) {
    return !ProbeObjects_IsNoone(instance) && Game_Call(self, f_instance_exists, instance).Bool();
}

// The object standing on the tile dx columns and dy rows from the cleared centre.
CValue ObjectAt(VVObjectBase* self, int32_t dx, int32_t dy) {
    const CValue object = Game_GetOf(PlayerScene_Tile(self, dx, dy), v_object);
    return Exists(self, object) ? object : CValue(kNoone);
}

CValue ObjectIndex(VVObjectBase* self, const CValue& instance) {
    return Exists(self, instance) ? Game_GetOf(instance, v_object_index) : CValue(kNoone);
}

void PrintTile(VVObjectBase* self, const std::string& name, int32_t dx, int32_t dy) {
    const CValue tile = PlayerScene_Tile(self, dx, dy);
    Print("tile_" + name, ProbeObjects_Number(Game_GetOf(tile, v_pixel_x).Real()) + "," +
                              ProbeObjects_Number(Game_GetOf(tile, v_pixel_y).Real()));
}

// Creatures wander in over a long run; they are kept away.
void RemoveCreatures(VVObjectBase* self) {
    while (Game_Call(self, f_instance_exists, kObjEntity).Bool())
        Game_Call(self, f_instance_destroy, Game_Call(self, f_instance_find, kObjEntity, 0));
}

double Units(const CValue& stack, int32_t item) {
    return Game_GetOf(stack, v_item_asset) == CValue(item) ? Game_GetOf(stack, v_amount).Real() : 0;
}

double GridUnits(const CValue& owner, int32_t item) {
    double total = 0;
    const CValue grid = Game_GetOf(owner, v_inventory);
    for (int32_t c = 0; c < grid.Length(); ++c)
        for (int32_t r = 0; r < grid[c].Length(); ++r)
            total += Units(grid[c][r], item);
    return total;
}

// Every unit of the item: in the player's grid and hand, lying in the world, in the container.
double AllUnits(VVObjectBase* self, int32_t item, const CValue& container) {
    double total =
        ProbeGui_CountGrid(item) + ProbeGui_CountHand(item) + ProbeGui_CountWorld(self, item);
    if (Exists(self, container)) total += GridUnits(container, item);
    return total;
}

std::string HandText() {
    const CValue hand = Game_GetOf(kPlayer, v_in_hand);
    if (ProbeObjects_IsNoone(Game_GetOf(hand, v_item_asset))) return "";
    return ProbeObjects_Number(Game_GetOf(hand, v_item_asset).Real()) + ":" +
           ProbeObjects_Number(Game_GetOf(hand, v_amount).Real());
}

// The open windows' objects, in the manager's order.
std::string WindowsText(VVObjectBase* self) {
    if (!Game_Call(self, f_instance_exists, kObjGuiManager).Bool()) return "";
    const CValue open = Game_GetOf(kObjGuiManager, v_open_guis);
    std::string text;
    for (int32_t i = 0; i < open.Length(); ++i)
        text += (i ? "," : "") + ProbeObjects_Number(ObjectIndex(self, open[i]).Real());
    return text;
}

// The player's grid, hand, windows and state after an action.
void PrintPlayer(VVObjectBase* self, const std::string& snap) {
    Print(snap + "_inv", ProbeObjects_InventoryText(kPlayer, kNoone));
    Print(snap + "_hand", HandText());
    Print(snap + "_windows", WindowsText(self));
    Print(snap + "_state", Game_GetOf(kPlayer, v_state));
}

int32_t g_frame = 0;
bool g_ready = false;

// Counts the frame, waits for the world and sets the scene once; false while not ready.
bool Advance(VVObjectBase* self, void (*setUp)(VVObjectBase*)) {
    ++g_frame;
    if (g_frame > kPatience) {
        Print("no_world", 1);
        Probe_End(self);
        return false;
    }
    // Called every frame, also once ready: it keeps the camera on the player.
    const bool ready = PlayerScene_Ready(self);
    if (!g_ready) {
        if (!ready) return false;
        g_ready = true;
        Print("ready_frame", g_frame);
        PlayerScene_Clear(self, 4);
        setUp(self);
    }
    RemoveCreatures(self);
    return true;
}

// "objects_played_stations": the crafting station goes right of the player, the cooking
// station above, the smelting station left and the chest below.

void StationsSetUp(VVObjectBase* self) {
    ProbeObjects_SetInventory(self, "0,4=" + std::to_string(kItemCraftingStation) +
                                        ":1;1,4=" + std::to_string(kItemWood) +
                                        ":12;2,4=" + std::to_string(kItemRock) +
                                        ":10;3,4=" + std::to_string(kItemGarlic) +
                                        ":1;4,4=" + std::to_string(kItemBread) + ":1;");
    Game_SetGlobal(v_SAVE_SLOT, 1);
    PrintTile(self, "crafting", 1, 0);
    PrintTile(self, "cooking", 0, -1);
    PrintTile(self, "smelting", -1, 0);
    PrintTile(self, "chest", 0, 1);
}

std::string RecipeName(VVObjectBase* self, const CValue& station) {
    if (!Exists(self, station)) return "gone";
    const CValue recipe = Game_GetOf(station, v_cooking);
    return ProbeObjects_IsNoone(recipe) ? "none" : Game_GetOf(recipe, v_name).Text();
}

void StationsSnap(VVObjectBase* self, const std::string& snap) {
    PrintPlayer(self, snap);
    const CValue crafting = ObjectAt(self, 1, 0);
    const CValue cooking = ObjectAt(self, 0, -1);
    const CValue smelting = ObjectAt(self, -1, 0);
    const CValue chest = ObjectAt(self, 0, 1);
    std::string tiles;
    for (const CValue& object : {crafting, cooking, smelting, chest})
        tiles += ProbeObjects_Number(ObjectIndex(self, object).Real()) + ";";
    Print(snap + "_tiles", tiles);
    if (Exists(self, crafting)) Print(snap + "_page", Game_GetOf(crafting, v_page));
    Print(snap + "_cooking", RecipeName(self, cooking));
    Print(snap + "_smelting", RecipeName(self, smelting));
    if (Exists(self, cooking)) {
        Print(snap + "_cook_time", Game_GetOf(cooking, v_cook_time));
        Print(snap + "_dish_waits", !ProbeObjects_IsNoone(Game_GetOf(cooking, v_cooked_item)));
    }
    if (Exists(self, chest)) Print(snap + "_chest", ProbeObjects_InventoryText(chest, kNoone));
    // Units by item wherever they are: nothing made from nothing, nothing lost.
    std::string units;
    for (int32_t item : {kItemWood, kItemRock, kItemGarlic, kItemBread, kItemGarlicBread})
        units +=
            std::to_string(item) + ":" + ProbeObjects_Number(AllUnits(self, item, chest)) + ";";
    Print(snap + "_units", units);
}

void StationsStep(VVObjectBase* self) {
    if (!Advance(self, StationsSetUp)) return;
    const struct {
        int32_t frame;
        const char* snap;
    } kSnaps[] = {
        {kOpenCrafting - 1, "placed_crafting"},
        {kScrollDown + 6, "scrolled"},
        {kCraftCooking + 6, "crafted_cooking"},
        {kCraftSmelting + 14, "crafted_smelting"},
        {kCraftChest + 6, "crafted_chest"},
        {kCrafted, "crafted"},
        {kPlaced, "placed"},
        {kSmelt + 6, "smelting"},
        {kCooking, "cooking"},
        {kTakeWood + 6, "wood_taken"},
        {kChestFilled, "chest_filled"},
        {kPaused, "paused"},
        {kSaved, "saved"},
        {kServed, "served"},
        {kNothingCooked, "nothing_cooked"},
        {kTakeBack + 6, "wood_taken_back"},
        {kChestEmptied, "chest_emptied"},
        {kStationsEnd, "end"},
    };
    for (const auto& s : kSnaps)
        if (g_frame == s.frame) StationsSnap(self, s.snap);
    if (g_frame == kPaused) Print("paused_global", Game_GetGlobal(v_paused));
    // The second save goes to its own slot, so that both files can be read afterwards; the first
    // is in place before the slot changes.
    if (g_frame == kSaved) {
        SaveFile_FinishSave(self);
        Game_SetGlobal(v_SAVE_SLOT, 2);
    }
    if (g_frame == kStationsEnd) Probe_End(self);
}

// "objects_played_hole": the driller goes up-left of the player, so its hole opens on the tile
// above the player; crops go below and right, the grown tree left.

// Centres of the hole's and the driller's tiles; the tile records go with their room.
double g_holeX = 0, g_holeY = 0, g_drillerX = 0, g_drillerY = 0;
int32_t g_phase = 0;
int32_t g_back = 0;

void HoleSetUp(VVObjectBase* self) {
    ProbeObjects_SetInventory(self, "0,4=" + std::to_string(kItemHoleDrill) +
                                        ":1;1,4=" + std::to_string(kItemHoe) +
                                        ":1;2,4=" + std::to_string(kItemWildGarlic) + ":2;");
    const CValue tile = PlayerScene_Tile(self, -1, 0);
    const CValue tree = Game_Call(self, f_instance_create_layer, Game_GetOf(tile, v_pixel_x),
                                  Game_GetOf(tile, v_pixel_y), "Instances", kObjForestTree);
    Game_SetOf(tile, v_object, tree);
    Game_CallMethodOf(self, tree, v_place);
    Game_CallMethodOf(self, tree, v_max_age);
    Game_SetGlobal(v_SAVE_SLOT, 1);
    g_holeX = PlayerScene_CentreX();
    g_holeY = PlayerScene_CentreY() - 64;
    g_drillerX = g_holeX - 64;
    g_drillerY = g_holeY;
    PrintTile(self, "driller", -1, -1);
    PrintTile(self, "hole", 0, -1);
    PrintTile(self, "down", 0, 1);
    PrintTile(self, "right", 1, 0);
    PrintTile(self, "tree", -1, 0);
}

void HoleSnap(VVObjectBase* self, const std::string& snap) {
    PrintPlayer(self, snap);
    std::string tiles;
    for (const auto& [dx, dy] : {std::pair{-1, -1}, {0, -1}, {0, 1}, {1, 0}, {-1, 0}})
        tiles += ProbeObjects_Number(ObjectIndex(self, ObjectAt(self, dx, dy)).Real()) + ";";
    Print(snap + "_tiles", tiles);
    Print(snap + "_tilled",
          ProbeObjects_Number(Game_GetOf(PlayerScene_Tile(self, 0, 1), v_tilled).Real()) + ";" +
              ProbeObjects_Number(Game_GetOf(PlayerScene_Tile(self, 1, 0), v_tilled).Real()));
    const CValue driller = ObjectAt(self, -1, -1);
    if (Exists(self, driller)) Print(snap + "_driller", Game_GetOf(driller, v_sprite_id));
    std::string units;
    for (int32_t item : {kItemWildGarlic, kItemGarlic, kItemWood, kItemSapling})
        units +=
            std::to_string(item) + ":" + ProbeObjects_Number(AllUnits(self, item, kNoone)) + ";";
    Print(snap + "_units", units);
    Print(snap + "_lying", ProbeObjects_DroppedCounts(self));
}

void PrintTileObject(VVObjectBase* self, const std::string& name, const CValue& tile) {
    Print(name, ObjectIndex(self, Game_GetOf(tile, v_object)));
}

bool WorldBusy() {
    return Game_GetGlobal(v_loading).Bool() || Game_GetGlobal(v_generating).Bool();
}

void HoleStep(VVObjectBase* self) {
    if (!Advance(self, HoleSetUp)) return;
    const CValue room = Game_GetBuiltin(self, v_room);
    if (g_phase == 0) {
        if (g_frame == kPlanted) {
            HoleSnap(self, "planted");
            // The right crop is left to ripen: its two minutes pass at once.
            Game_CallMethodOf(self, ObjectAt(self, 1, 0), v_max_age);
        }
        if (g_frame == kStartDriller + 4) HoleSnap(self, "started");
        if (g_frame == kHarvestUnripe + 16) HoleSnap(self, "unripe");
        if (g_frame == kHarvestRipe + 16) HoleSnap(self, "ripe");
        if (g_frame == kHarvested) HoleSnap(self, "harvested");
        if (g_frame == kHoleMade) HoleSnap(self, "hole");
        if (room == CValue(kRoomCaves)) {
            Print("entered_frame", g_frame);
            g_phase = 1;
        }
        return;
    }
    if (g_phase == 1) {
        // In the caves: the arrival builds the ladder under the player.
        if (room != CValue(kRoomCaves) || WorldBusy()) return;
        const CValue tile = ProbeObjects_TileAt(self, Game_GetOf(kPlayer, v_ladder_spawn_x).Real(),
                                                Game_GetOf(kPlayer, v_ladder_spawn_y).Real());
        if (ProbeObjects_IsNoone(tile)) return;
        const CValue ladder = Game_GetOf(tile, v_object);
        if (ObjectIndex(self, ladder) != CValue(kObjLadder)) return;
        Print("ladder_tile", ProbeObjects_Number(Game_GetOf(tile, v_pixel_x).Real()) + "," +
                                 ProbeObjects_Number(Game_GetOf(tile, v_pixel_y).Real()));
        Print("ladder_x", Game_GetOf(ladder, v_x));
        Print("ladder_y", Game_GetOf(ladder, v_y));
        Print("caves_frame", g_frame);
        g_phase = 2;
        return;
    }
    if (g_phase == 2) {
        // Back up: the overworld loaded from its file, with the hole and the driller.
        if (room != CValue(kRoomOverworld) || WorldBusy()) return;
        const CValue hole = ProbeObjects_TileAt(self, g_holeX, g_holeY);
        const CValue driller = ProbeObjects_TileAt(self, g_drillerX, g_drillerY);
        if (ProbeObjects_IsNoone(hole) || ProbeObjects_IsNoone(driller)) return;
        // The chunks put their objects back in their first ticks.
        if (++g_back < 20) return;
        Print("climbed_frame", g_frame);
        Print("climbed_x", Game_GetOf(kPlayer, v_x));
        Print("climbed_y", Game_GetOf(kPlayer, v_y));
        Print("climbed_state", Game_GetOf(kPlayer, v_state));
        PrintTileObject(self, "back_hole", hole);
        PrintTileObject(self, "back_driller", driller);
        Probe_End(self);
    }
}

const bool g_registered = Probe_Register({"objects_played_stations", nullptr, StationsStep}) &&
                          Probe_Register({"objects_played_hole", nullptr, HoleStep});

} // namespace
