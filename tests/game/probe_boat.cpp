// Scenario "boat": the player's boat on the roads that used to lose it or strand the player, in a
// new game. In the overworld: the push-out of a player in the boat stuck on land beside chunks
// not made yet; boarding, saving in the boat and loading that save. Then a cave hole used from
// the boat, first with a full inventory, then with room; in the caves the arrival on foot and the
// push-out of a player in the boat stuck on land at the top edge of the grid.
#include <cmath>
#include <string>

#include "game/saves/save_files.h"
#include "game/link/game_script.h"
#include "runner/core/instances/instance_id_map.h"
#include "tests/game/game_probe.h"
#include "tests/game/probe_block.h"
#include "tests/game/probe_player_scene.h"

GAME_BUILTIN_VAR(room)
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(id)
GAME_VAR(generating)
GAME_VAR(loading)
GAME_VAR(spawn_ladder)
GAME_VAR(in_boat)
GAME_VAR(selected_tile)
GAME_VAR(selected_hotbar_slot)
GAME_VAR(inventory)
GAME_VAR(inv_columns)
GAME_VAR(inv_rows)
GAME_VAR(object)
GAME_VAR(water)
GAME_VAR(wall_tile)
GAME_VAR(pixel_x)
GAME_VAR(pixel_y)
GAME_VAR(fade_alpha)
GAME_VAR(use_hotbar)
GAME_VAR(get_total_item)
GAME_VAR(create_chunk)
GAME_VAR(chunk_pixel_width)
GAME_FUNCTION(instance_create_layer)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(instance_number)
GAME_FUNCTION(instance_find)
GAME_FUNCTION(array_set)
GAME_FUNCTION(point_distance)

namespace {

constexpr int32_t kRoomOverworld = 2;
constexpr int32_t kRoomCaves = 3;
constexpr int32_t kNoone = -4;
constexpr int32_t kTile = 64;
constexpr int32_t kObjCaveHole = 8;
constexpr int32_t kObjDialog = 31;
constexpr int32_t kObjChunkLoader = 14;
constexpr int32_t kObjBoat = 58;
constexpr int32_t kObjRock = 75;
constexpr int32_t kObjLadder = 90;
constexpr int32_t kObjFamily = 98;
constexpr int32_t kObjPostProcessing = 104;
constexpr int32_t kPatience = 4000;
// Steps the player stands in the caves before it is looked at.
constexpr int32_t kSettle = 10;
// How far, in tiles, the water lies from a player stuck on land in the boat: farther than the
// grid's edge or the chunks not made yet.
constexpr int32_t kWaterAway = 9;

const CValue kPlayer(kPlayerObject);

void Print(const std::string& name, const CValue& value) {
    Probe_Print(name, value);
}

VVObjectBase* PlayerSelf() {
    return reinterpret_cast<VVObjectBase*>(Instance_FindById(Game_GetOf(kPlayer, v_id).Int()));
}

CValue TileAt(VVObjectBase* self, double x, double y) {
    return ProbeBlock_TileAt(self, x, y);
}

// Boats in the inventory, lying in the world and sat in.
double Boats(VVObjectBase* self) {
    return Game_CallMethodOf(self, kPlayer, v_get_total_item, kObjBoat).Real() +
           Game_Call(self, f_instance_number, kObjBoat).Real() +
           (Game_GetOf(kPlayer, v_in_boat).Bool() ? 1 : 0);
}

void Use(VVObjectBase* self, const CValue& tile) {
    Game_SetOf(kPlayer, v_selected_tile, tile);
    Game_CallMethodOf(self, kPlayer, v_use_hotbar);
}

// Every visible slot holds a rock, or every one is empty.
void FillInventory(VVObjectBase* self, bool full) {
    const int32_t columns = Game_GetOf(kPlayer, v_inv_columns).Int();
    const int32_t rows = Game_GetOf(kPlayer, v_inv_rows).Int();
    const CValue inventory = Game_GetOf(kPlayer, v_inventory);
    for (int32_t c = 0; c < columns; ++c)
        for (int32_t r = 1; r < rows; ++r)
            Game_Call(self, f_array_set, inventory[c], r,
                      Game_Script(lfc_Script_scr_create_itemstack, self, full ? kObjRock : kNoone,
                                  full ? 1 : 0));
}

// The player in the boat on the land tile centred on (x, y) with dry land around it and a 3 x 3
// pool kWaterAway tiles away along (wx, wy); then one push-out, as the player's step makes it.
void StuckOnLand(VVObjectBase* self, const std::string& name, double x, double y, int32_t wx,
                 int32_t wy) {
    for (int32_t i = -kWaterAway - 2; i <= kWaterAway + 2; ++i)
        for (int32_t j = -kWaterAway - 2; j <= kWaterAway + 2; ++j) {
            const CValue t = TileAt(self, x + i * kTile, y + j * kTile);
            if (t == CValue(kNoone)) continue;
            Game_SetOf(t, v_water, false);
            Game_SetOf(t, v_wall_tile, kNoone);
        }
    for (int32_t i = -1; i <= 1; ++i)
        for (int32_t j = -1; j <= 1; ++j)
            Game_SetOf(
                TileAt(self, x + (wx * kWaterAway + i) * kTile, y + (wy * kWaterAway + j) * kTile),
                v_water, true);
    Game_SetOf(kPlayer, v_x, x);
    Game_SetOf(kPlayer, v_y, y);
    Game_SetOf(kPlayer, v_in_boat, true);
    Game_Script(lfc_Script_scr_overlap, PlayerSelf(), Game_GetOf(kPlayer, v_id), kObjFamily,
                CValue());
    const double px = Game_GetOf(kPlayer, v_x).Real(), py = Game_GetOf(kPlayer, v_y).Real();
    const CValue tile = TileAt(self, px, py);
    Print(name + "_moved", Game_Call(self, f_point_distance, x, y, px, py));
    Print(name + "_tile_there", tile != CValue(kNoone));
    Print(name + "_on_water", tile != CValue(kNoone) && Game_GetOf(tile, v_water).Bool());
    Game_SetOf(kPlayer, v_in_boat, false);
}

// The last tile before the first cell to the right of the player that has no chunk yet.
void BesideUnmade(VVObjectBase* self) {
    const double y = PlayerScene_CentreY();
    double x = PlayerScene_CentreX();
    while (TileAt(self, x + kTile, y) != CValue(kNoone))
        x += kTile;
    StuckOnLand(self, "unmade", x, y, -1, 0);
}

// The topmost tile row of the caves' grid, the chunks there made first.
void AtTheTopEdge(VVObjectBase* self) {
    const double side = Game_GetGlobal(v_chunk_pixel_width).Real();
    for (int32_t i = 3; i <= 6; ++i)
        for (int32_t j = 0; j <= 2; ++j)
            Game_CallMethodOf(self, kObjChunkLoader, v_create_chunk, i, j);
    const CValue top = TileAt(self, 4.5 * side, -side / 2 + kTile / 2);
    StuckOnLand(self, "edge", Game_GetOf(top, v_pixel_x).Real() + kTile / 2,
                Game_GetOf(top, v_pixel_y).Real() + kTile / 2, 0, 1);
}

enum Phase { START, LOADING, CAVES };

Phase g_phase = START;
int32_t g_frame = 0;
int32_t g_settle = 0;

bool WorldReady(VVObjectBase* self) {
    return !Game_GetGlobal(v_loading).Bool() && !Game_GetGlobal(v_generating).Bool() &&
           Game_Call(self, f_instance_exists, kObjChunkLoader).Bool() &&
           TileAt(self, Game_GetOf(kPlayer, v_x).Real(), Game_GetOf(kPlayer, v_y).Real()) !=
               CValue(kNoone);
}

// Boards the boat from the cleared patch onto the water below, then saves in it.
void BoardAndSave(VVObjectBase* self) {
    PlayerScene_Clear(self, 3);
    const CValue water = PlayerScene_Tile(self, 0, 1);
    Game_SetOf(water, v_water, true);
    PlayerScene_Give(self, 0, kObjBoat, 1);
    Game_SetOf(kPlayer, v_selected_hotbar_slot, 0);
    Use(self, water);
    Print("boarded", Game_GetOf(kPlayer, v_in_boat));
    Print("saved_boats", Boats(self));
    Print("saved", SaveFile_SaveGame(self));
}

// The pause menu's Load Save: the saved player, in the room it was saved in.
void LoadSave(VVObjectBase* self) {
    Game_SetOf(kPlayer, v_in_boat, false);
    SaveFile_LoadSlot(self);
    Print("load_read", SaveFile_EntryUnderWay());
    SaveFile_FinishEntry(self);
}

// A cave hole on the land tile beside the boat, used first with every slot taken.
void UseHole(VVObjectBase* self) {
    const double px = Game_GetOf(kPlayer, v_x).Real(), py = Game_GetOf(kPlayer, v_y).Real();
    const CValue water = TileAt(self, px, py);
    Print("loaded_in_boat", Game_GetOf(kPlayer, v_in_boat));
    Print("loaded_on_water", Game_GetOf(water, v_water));
    Print("loaded_boats", Boats(self));
    const CValue land = TileAt(self, px + kTile, py);
    Game_SetOf(land, v_object,
               Game_Call(self, f_instance_create_layer, Game_GetOf(land, v_pixel_x),
                         Game_GetOf(land, v_pixel_y), "Instances", kObjCaveHole));
    FillInventory(self, true);
    const double dialogs = Game_Call(self, f_instance_number, kObjDialog).Real();
    Use(self, land);
    SaveFile_FinishEntry(self);
    Print("full_told", Game_Call(self, f_instance_number, kObjDialog).Real() - dialogs);
    Print("full_in_boat", Game_GetOf(kPlayer, v_in_boat));
    Print("full_player_dx", Game_GetOf(kPlayer, v_x).Real() - px);
    Print("full_boats", Boats(self));
    FillInventory(self, false);
    Use(self, land);
    SaveFile_FinishEntry(self);
}

void Arrived(VVObjectBase* self) {
    const double px = Game_GetOf(kPlayer, v_x).Real(), py = Game_GetOf(kPlayer, v_y).Real();
    const CValue ladder = Game_Call(self, f_instance_find, kObjLadder, 0);
    Print("caves_in_boat", Game_GetOf(kPlayer, v_in_boat));
    Print("caves_boats_carried", Game_CallMethodOf(self, kPlayer, v_get_total_item, kObjBoat));
    Print("caves_tile_there", TileAt(self, px, py) != CValue(kNoone));
    Print("caves_ladder_distance", Game_Call(self, f_point_distance, px, py,
                                             Game_GetOf(ladder, v_x), Game_GetOf(ladder, v_y)));
    AtTheTopEdge(self);
    Probe_End(self);
}

void Step(VVObjectBase* self) {
    if (++g_frame > kPatience) {
        Print("no_world", 1);
        Probe_End(self);
        return;
    }
    const int32_t room = Game_GetBuiltin(self, v_room).Int();
    if (g_phase == START) {
        if (!PlayerScene_Ready(self) || Game_GetOf(kObjPostProcessing, v_fade_alpha).Real() > 0)
            return;
        PlayerScene_Clear(self, 3);
        BesideUnmade(self);
        Game_SetOf(kPlayer, v_x, PlayerScene_CentreX());
        Game_SetOf(kPlayer, v_y, PlayerScene_CentreY());
        BoardAndSave(self);
        LoadSave(self);
        g_phase = LOADING;
    } else if (g_phase == LOADING) {
        if (room != kRoomOverworld || !WorldReady(self)) return;
        UseHole(self);
        g_phase = CAVES;
    } else if (g_phase == CAVES) {
        if (room != kRoomCaves || !WorldReady(self) || Game_GetGlobal(v_spawn_ladder).Bool())
            return;
        if (++g_settle < kSettle) return;
        Arrived(self);
    }
}

const bool g_registered = Probe_Register({"boat", [](VVObjectBase*, int32_t) {}, Step});

} // namespace
