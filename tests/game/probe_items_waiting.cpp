// Scenario "items_waiting": in a new game whose player has no room left, items are dropped at the
// player's feet by the fallbacks (a result given without room, the held stack put away, a pick-up
// without room), and one is thrown far off as an ordinary drop. A minute passes, then the game is
// saved, quit to the main menu and loaded, and another minute passes; before the load the world
// file's first record of items gets damaged ones beside them (no struct, no position, a position
// outside the world, a stack of no item, a stack of less than nothing), which make nothing. Prints
// after each minute and after the load the items lying in the world ("minute", "loaded",
// "loaded_minute": sorted "item:amount" entries), whether the damaged records were written
// ("damaged") and whether each loaded item lies where one lay when saving ("loaded_in_place").
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/saves/save_files.h"
#include "game/link/game_script.h"
#include "game/player/dropped_item.h"
#include "game/player/inventory.h"
#include "tests/game/game_probe.h"
#include "tests/game/probe_gui.h"

GAME_BUILTIN_VAR(room)
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_VAR(loading)
GAME_VAR(generating)
GAME_VAR(in_hand)
GAME_VAR(itemstack)
GAME_VAR(item_asset)
GAME_VAR(amount)
GAME_VAR(close_guis)
GAME_VAR(throw_item)
GAME_VAR(selected_hotbar_slot)
GAME_FUNCTION(instance_number)
GAME_FUNCTION(instance_find)
GAME_FUNCTION(instance_destroy)
GAME_FUNCTION(room_goto)
GAME_FUNCTION(struct_get)
GAME_FUNCTION(array_push)
GAME_FUNCTION(json_parse)
GAME_FUNCTION(json_stringify)

namespace {

constexpr int32_t kRoomMainMenu = 1;
constexpr int32_t kObjCamera = 5;
constexpr int32_t kObjGuiManager = 47;
constexpr int32_t kObjItem = 89;
constexpr int32_t kObjPlayer = 103;
constexpr int32_t kWood = 88;
constexpr int32_t kRock = 75;
constexpr int32_t kGarlic = 71;
constexpr int32_t kMinute = 3600 + 60;

enum Phase { START, FIRST_MINUTE, QUIT, LOADING, SECOND_MINUTE };
Phase g_phase = START;
int32_t g_frames = 0;
std::vector<std::pair<double, double>> g_savedPlaces;

CValue Stack(VVObjectBase* self, int32_t item, double amount) {
    return Game_Script(lfc_Script_scr_create_itemstack, self, item, amount);
}

std::vector<CValue> Items(VVObjectBase* self) {
    std::vector<CValue> items;
    const int32_t n = Game_Call(self, f_instance_number, kObjItem).Int();
    for (int32_t i = 0; i < n; ++i)
        items.push_back(Game_Call(self, f_instance_find, kObjItem, i));
    return items;
}

std::string Lying(VVObjectBase* self) {
    std::vector<std::string> entries;
    for (const CValue& item : Items(self)) {
        const CValue stack = Game_GetOf(item, v_itemstack);
        entries.push_back(std::to_string(Game_GetOf(stack, v_item_asset).Int()) + ":" +
                          std::to_string(Game_GetOf(stack, v_amount).Int()));
    }
    std::sort(entries.begin(), entries.end());
    std::string text;
    for (const std::string& e : entries)
        text += e + ",";
    return text;
}

// Damaged records beside the saved items of the first chunk that has some.
void DamageItemRecords(VVObjectBase* self) {
    const std::string name = SaveFile_WorldName(self, 0);
    const CValue world = SaveFile_ReadWorld(self, name);
    const CValue chunks = Game_Call(self, f_struct_get, world, "chunks");
    for (int32_t i = 0; i < chunks.Length(); ++i)
        for (int32_t j = 0; j < chunks[i].Length(); ++j) {
            const CValue items = Game_Call(self, f_struct_get, chunks.At(i, j), "dropped_items");
            if (items.Kind() != VALUE_ARRAY || items.Length() == 0) continue;
            for (const char* damaged :
                 {"5", R"({"itemstack":{"item_asset":88,"amount":1}})",
                  R"({"x":"far","y":0,"itemstack":{"item_asset":88,"amount":1}})",
                  R"({"x":1e308,"y":0,"itemstack":{"item_asset":88,"amount":1}})",
                  R"({"x":0,"y":0,"itemstack":{"item_asset":5,"amount":1}})",
                  R"({"x":0,"y":0,"itemstack":{"item_asset":88,"amount":-3},"despawns":"yes"})"})
                Game_Call(self, f_array_push, items, Game_Call(self, f_json_parse, damaged));
            Probe_Print("damaged",
                        SaveFile_Write(self, name, Game_Call(self, f_json_stringify, world)));
            return;
        }
}

bool WorldReady(VVObjectBase* self) {
    return ProbeGui_World(self) && !Game_GetGlobal(v_loading).Bool() &&
           !Game_GetGlobal(v_generating).Bool();
}

// Every visible slot holds one rock, the hotbar's first two garlics, one of them to throw.
void Drop(VVObjectBase* self) {
    ProbeGui_ClearInventory(self);
    for (int32_t column = 0; column < 7; ++column)
        for (int32_t row = 1; row < 5; ++row)
            ProbeGui_Put(self, column, row, column == 0 && row == 4 ? kGarlic : kRock,
                         column == 0 && row == 4 ? 2 : 1);
    Inventory_Give(self, Stack(self, kWood, 3));
    Game_SetOf(kObjPlayer, v_in_hand, Stack(self, kWood, 2));
    Inventory_StowHand(self);
    // Loot that would go after its minute lands on the player, who has no room for it.
    const CValue player = kObjPlayer;
    DroppedItem_Despawning(Game_Script(lfc_Script_scr_spawn_item, self, Stack(self, kWood, 4),
                                       Game_GetOf(player, v_x), Game_GetOf(player, v_y), 0, 0, 1));
    Game_SetOf(kObjPlayer, v_selected_hotbar_slot, 0);
    Game_CallMethodOf(self, kObjPlayer, v_throw_item);
    // The thrown garlic is carried out of the player's reach.
    for (const CValue& item : Items(self))
        if (Game_GetOf(Game_GetOf(item, v_itemstack), v_item_asset) == CValue(kGarlic))
            Game_SetOf(item, v_x, Game_GetOf(player, v_x).Real() + 400);
}

void Step(VVObjectBase* self) {
    switch (g_phase) {
    case START:
        if (!WorldReady(self)) return;
        Drop(self);
        g_phase = FIRST_MINUTE;
        return;
    case FIRST_MINUTE:
        if (++g_frames < kMinute) return;
        Probe_Print("minute", Lying(self));
        Game_Script(lfc_Script_scr_save_game, self);
        SaveFile_FinishSave(self);
        for (const CValue& item : Items(self))
            g_savedPlaces.push_back({Game_GetOf(item, v_x).Real(), Game_GetOf(item, v_y).Real()});
        DamageItemRecords(self);
        Game_CallMethodOf(self, kObjGuiManager, v_close_guis);
        Game_Call(self, f_instance_destroy, kObjCamera);
        Game_Call(self, f_instance_destroy, kObjPlayer);
        Game_Call(self, f_room_goto, kRoomMainMenu);
        g_phase = QUIT;
        return;
    case QUIT:
        if (Game_GetBuiltin(self, v_room) != CValue(kRoomMainMenu)) return;
        Game_Script(lfc_Script_scr_load_game, self);
        g_phase = LOADING;
        return;
    case LOADING: {
        if (!WorldReady(self)) return;
        Probe_Print("loaded", Lying(self));
        bool inPlace = true;
        for (const CValue& item : Items(self)) {
            const double x = Game_GetOf(item, v_x).Real(), y = Game_GetOf(item, v_y).Real();
            inPlace = inPlace &&
                      std::any_of(g_savedPlaces.begin(), g_savedPlaces.end(), [&](const auto& p) {
                          return std::fabs(p.first - x) < 0.5 && std::fabs(p.second - y) < 0.5;
                      });
        }
        Probe_Print("loaded_in_place", inPlace);
        g_frames = 0;
        g_phase = SECOND_MINUTE;
        return;
    }
    case SECOND_MINUTE:
        if (++g_frames < kMinute) return;
        Probe_Print("loaded_minute", Lying(self));
        Probe_End(self);
        return;
    }
}

const bool g_registered = Probe_Register({"items_waiting", nullptr, Step});

} // namespace
