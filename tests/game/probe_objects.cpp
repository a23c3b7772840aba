// Scenarios of the stations and of world objects in a real overworld.
// "objects_recipes" starts a new game, puts a crafting, a cooking and a smelting station on
// tiles beside the player and runs the recipe cases listed in OBJECTS_CASES (one per line:
// station|recipe index|inventory) through the stations' own methods, as their windows do, and
// the station's Step event on demand for the timed runs. It prints the inventory after each
// case and what a timed run gave; then a smelting run with paused steps, a cooking run used
// early and a cooking station removed mid-run, a swaying plant's flick after a hit and the
// plant and its shadows drawn into a surface, the uses of each station with the windows they
// open, and a smelting station's progress bar drawn into a surface. Window
// manager methods the game does not bind yet are stood in by ones that do nothing. "objects_world"
// places a chest, crops, trees, structures, a torch and a hole driller on the tiles around the
// player as the player's placing does, fills the chest, drills the hole and saves the game (slot
// 1); then empties the chest, harvests the crops, fells the tree and breaks a wall piece and saves
// again (slot 2); then enters the drilled hole and, once the caves have built their ladder, climbs
// it. The player's use and break input is not in the game yet, so the probe calls activate and
// damage itself; the arm's animation ends are called as the animation player would call them.
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "game/link/game_script.h"
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_id_map.h"
#include "tests/game/game_probe.h"

GAME_BUILTIN_VAR(room)
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(image_index)
GAME_BUILTIN_VAR(object_index)
GAME_VAR(generating)
GAME_VAR(loading)
GAME_VAR(SAVE_SLOT)
GAME_VAR(center)
GAME_VAR(get_tile_at)
GAME_VAR(pixel_x)
GAME_VAR(pixel_y)
GAME_VAR(object)
GAME_VAR(tilled)
GAME_VAR(wall_tile)
GAME_VAR(water)
GAME_VAR(inventory)
GAME_VAR(inv_columns)
GAME_VAR(inv_rows)
GAME_VAR(item_asset)
GAME_VAR(amount)
GAME_VAR(itemstack)
GAME_VAR(page)
GAME_VAR(cooking)
GAME_VAR(cooked_item)
GAME_VAR(sprite_id)
GAME_VAR(drilling)
GAME_VAR(drill_ticks)
GAME_VAR(stage)
GAME_VAR(life)
GAME_VAR(paused)
GAME_VAR(EXTINGUISHED)
GAME_VAR(cook_time)
GAME_VAR(wobble_time)
GAME_VAR(damage_wobble)
GAME_VAR(wobble_strength)
GAME_VAR(draw_current)
GAME_VAR(draw_frame_shadow)
GAME_VAR(light)
GAME_VAR(fading)
GAME_VAR(place)
GAME_VAR(activate)
GAME_VAR(damage)
GAME_VAR(can_craft)
GAME_VAR(craft)
GAME_VAR(scroll_up)
GAME_VAR(scroll_down)
GAME_VAR(max_age)
GAME_VAR(animation_end)
GAME_VAR(add_item)
GAME_VAR(ladder_spawn_x)
GAME_VAR(ladder_spawn_y)
GAME_FUNCTION(instance_create_layer)
GAME_FUNCTION(instance_destroy)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(instance_number)
GAME_FUNCTION(instance_find)
GAME_FUNCTION(event_perform)
GAME_FUNCTION(array_set)
GAME_FUNCTION(variable_instance_set)
GAME_FUNCTION(object_get_name)
GAME_FUNCTION(surface_create)
GAME_FUNCTION(surface_free)
GAME_FUNCTION(surface_set_target)
GAME_FUNCTION(surface_reset_target)
GAME_FUNCTION(draw_clear_alpha)
GAME_FUNCTION(draw_sprite)
GAME_FUNCTION(buffer_create)
GAME_FUNCTION(buffer_get_surface)
GAME_FUNCTION(buffer_save)
GAME_FUNCTION(buffer_delete)

namespace {

constexpr int32_t kRoomOverworld = 2;
constexpr int32_t kRoomCaves = 3;
constexpr int32_t kNoone = -4;
constexpr int32_t kTile = 64;
constexpr int32_t kEventStep = 3;
constexpr int32_t kObjCamera = 5;
constexpr int32_t kObjChest = 9;
constexpr int32_t kObjChunkLoader = 14;
constexpr int32_t kObjCookingStation = 21;
constexpr int32_t kObjCraftingStation = 22;
constexpr int32_t kObjCropGarlic = 23;
constexpr int32_t kObjDiscoPlant = 33;
constexpr int32_t kObjFlowerBlue = 38;
constexpr int32_t kObjCropWheat = 24;
constexpr int32_t kObjForestTree = 42;
constexpr int32_t kObjGuiManager = 47;
constexpr int32_t kObjHoleDriller = 56;
constexpr int32_t kObjItem = 89;
constexpr int32_t kObjLadder = 90;
constexpr int32_t kObjPlayer = 103;
constexpr int32_t kObjSmeltingStation = 110;
constexpr int32_t kObjTorch = 118;
constexpr int32_t kObjWoodFence = 122;
constexpr int32_t kObjWoodWalls = 123;
constexpr int32_t kPatience = 4000;
constexpr int32_t kRunLimit = 1000;
// The item that fills full inventories in the cases (the lasso: no recipe gives it, it does not
// stack); the inventories are printed without it.
constexpr int32_t kFiller = 73;

void Print(const std::string& name, const CValue& value) {
    Probe_Print(name, value);
}

bool WorldBusy() {
    return Game_GetGlobal(v_loading).Bool() || Game_GetGlobal(v_generating).Bool();
}

bool Exists(VVObjectBase* self, const CValue& instance) {
    return Game_Call(self, f_instance_exists, instance).Bool();
}

bool IsNoone(const CValue& value) {
    return value.Kind() != VALUE_OBJECT && value == CValue(kNoone);
}

CValue TileAt(VVObjectBase* self, double x, double y) {
    return Game_CallMethodOf(self, kObjChunkLoader, v_get_tile_at, x, y);
}

RValue* StayCentred(VVObjectBase*, VVObjectBase*, RValue* result, int32_t, RValue**) {
    return result;
}

// The camera stays on the player, so the chunks around it stay active.
void FollowPlayer(VVObjectBase* self) {
    if (!Exists(self, kObjPlayer) || !Exists(self, kObjCamera)) return;
    Game_SetOf(kObjCamera, v_center, Game_MakeMethod(StayCentred, self));
    Game_Call(self, f_variable_instance_set, kObjCamera, "x", Game_GetOf(kObjPlayer, v_x));
    Game_Call(self, f_variable_instance_set, kObjCamera, "y", Game_GetOf(kObjPlayer, v_y));
}

CValue Call(VVObjectBase* self, const CValue& instance, const NameRef& method) {
    return Game_CallMethodOf(self, instance, method);
}
template <class... A>
CValue Call(VVObjectBase* self, const CValue& instance, const NameRef& method, const A&... args) {
    return Game_CallMethodOf(self, instance, method, args...);
}

void Steps(const CValue& instance, int32_t count) {
    VVObjectBase* target = Instance_FindById(instance.Int());
    for (int32_t i = 0; i < count; ++i)
        Game_Call(target, f_event_perform, kEventStep, 0);
}

// The tiles around the player's tile, cleared of objects, walls and water.
struct CArea {
    double cx = 0;
    double cy = 0;

    CValue Tile(VVObjectBase* self, int32_t i, int32_t j) const {
        return TileAt(self, cx + i * kTile, cy + j * kTile);
    }
    void Clear(VVObjectBase* self, int32_t reach) const {
        for (int32_t i = -reach; i <= reach; ++i)
            for (int32_t j = -reach; j <= reach; ++j) {
                const CValue tile = Tile(self, i, j);
                const CValue object = Game_GetOf(tile, v_object);
                if (!IsNoone(object) && Exists(self, object))
                    Game_Call(self, f_instance_destroy, object);
                Game_SetOf(tile, v_object, kNoone);
                Game_SetOf(tile, v_water, false);
                Game_SetOf(tile, v_wall_tile, kNoone);
                Game_SetOf(tile, v_tilled, false);
            }
    }
    // As the player places an item's object: at the tile's corner, stored in the tile, placed.
    CValue Place(VVObjectBase* self, int32_t i, int32_t j, int32_t object) const {
        const CValue tile = Tile(self, i, j);
        const CValue instance =
            Game_Call(self, f_instance_create_layer, Game_GetOf(tile, v_pixel_x),
                      Game_GetOf(tile, v_pixel_y), "Instances", object);
        Game_SetOf(tile, v_object, instance);
        Call(self, instance, v_place);
        return instance;
    }
};

// The area around the player once the world around it is ready; the player stands at the
// centre of its tile.
bool AreaReady(VVObjectBase* self, CArea* area) {
    if (WorldBusy() || !Exists(self, kObjChunkLoader)) return false;
    const CValue here =
        TileAt(self, Game_GetOf(kObjPlayer, v_x).Real(), Game_GetOf(kObjPlayer, v_y).Real());
    if (IsNoone(here)) return false;
    area->cx = Game_GetOf(here, v_pixel_x).Real() + kTile / 2;
    area->cy = Game_GetOf(here, v_pixel_y).Real() + kTile / 2;
    Game_SetOf(kObjPlayer, v_x, area->cx);
    Game_SetOf(kObjPlayer, v_y, area->cy);
    for (int32_t i = -4; i <= 4; ++i)
        for (int32_t j = -4; j <= 4; ++j)
            if (IsNoone(area->Tile(self, i, j))) return false;
    return true;
}

std::string Number(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// The non-empty slots, column by column: "c,r=item:amount;", leaving out the filler item.
std::string InventoryText(const CValue& owner, int32_t filler, int32_t* fillers = nullptr) {
    const int32_t columns = Game_GetOf(owner, v_inv_columns).Int();
    const int32_t rows = Game_GetOf(owner, v_inv_rows).Int();
    const CValue grid = Game_GetOf(owner, v_inventory);
    std::string text;
    if (fillers) *fillers = 0;
    for (int32_t c = 0; c < columns; ++c)
        for (int32_t r = 0; r < rows; ++r) {
            const CValue stack = grid[c][r];
            const CValue item = Game_GetOf(stack, v_item_asset);
            if (IsNoone(item)) continue;
            if (item == CValue(filler)) {
                if (fillers) ++*fillers;
                continue;
            }
            text += std::to_string(c) + "," + std::to_string(r) + "=" + Number(item.Real()) + ":" +
                    Number(Game_GetOf(stack, v_amount).Real()) + ";";
        }
    return text;
}

CValue Stack(VVObjectBase* self, int32_t item, double amount) {
    return Game_Script(lfc_Script_scr_create_itemstack, self, item, amount);
}

void SetSlot(VVObjectBase* self, const CValue& owner, int32_t c, int32_t r, const CValue& stack) {
    Game_Call(self, f_array_set, Game_GetOf(owner, v_inventory)[c], r, stack);
}

// Fills the player's inventory from "c,r=item:amount;..." where "*=item:amount" fills every
// slot not named; other slots are emptied.
void SetInventory(VVObjectBase* self, const std::string& spec) {
    const CValue player = kObjPlayer;
    const int32_t columns = Game_GetOf(player, v_inv_columns).Int();
    const int32_t rows = Game_GetOf(player, v_inv_rows).Int();
    int32_t fill = kNoone;
    double fillAmount = 0;
    std::map<std::pair<int32_t, int32_t>, std::pair<int32_t, double>> named;
    std::istringstream in(spec);
    for (std::string part; std::getline(in, part, ';');) {
        if (part.empty()) continue;
        const size_t eq = part.find('=');
        const size_t colon = part.find(':');
        const int32_t item = std::stoi(part.substr(eq + 1, colon - eq - 1));
        const double amount = std::stod(part.substr(colon + 1));
        if (part[0] == '*') {
            fill = item;
            fillAmount = amount;
            continue;
        }
        const size_t comma = part.find(',');
        named[{std::stoi(part.substr(0, comma)), std::stoi(part.substr(comma + 1, eq))}] = {item,
                                                                                            amount};
    }
    for (int32_t c = 0; c < columns; ++c)
        for (int32_t r = 0; r < rows; ++r) {
            auto it = named.find({c, r});
            const auto [item, amount] =
                it != named.end() ? it->second : std::pair<int32_t, double>{fill, fillAmount};
            SetSlot(self, player, c, r, Stack(self, item, item == kNoone ? 0 : amount));
        }
}

void DestroyAll(VVObjectBase* self, int32_t object) {
    std::vector<CValue> all;
    const int32_t n = Game_Call(self, f_instance_number, object).Int();
    for (int32_t i = 0; i < n; ++i)
        all.push_back(Game_Call(self, f_instance_find, object, i));
    for (const CValue& instance : all)
        Game_Call(self, f_instance_destroy, instance);
}

// The dropped items, "item:amount@dx,dy;" relative to the point, in the runner's order.
std::string DroppedText(VVObjectBase* self, double x, double y) {
    std::string text;
    const int32_t n = Game_Call(self, f_instance_number, kObjItem).Int();
    for (int32_t i = 0; i < n; ++i) {
        const CValue item = Game_Call(self, f_instance_find, kObjItem, i);
        const CValue stack = Game_GetOf(item, v_itemstack);
        text += Number(Game_GetOf(stack, v_item_asset).Real()) + ":" +
                Number(Game_GetOf(stack, v_amount).Real()) + "@" +
                Number(Game_GetOf(item, v_x).Real() - x) + "," +
                Number(Game_GetOf(item, v_y).Real() - y) + ";";
    }
    return text;
}

// How many units of each item lie dropped: "item:count;" by item.
std::string DroppedCounts(VVObjectBase* self) {
    std::map<int32_t, double> counts;
    const int32_t n = Game_Call(self, f_instance_number, kObjItem).Int();
    for (int32_t i = 0; i < n; ++i) {
        const CValue stack = Game_GetOf(Game_Call(self, f_instance_find, kObjItem, i), v_itemstack);
        counts[Game_GetOf(stack, v_item_asset).Int()] += Game_GetOf(stack, v_amount).Real();
    }
    std::string text;
    for (const auto& [item, count] : counts)
        text += std::to_string(item) + ":" + Number(count) + ";";
    return text;
}

// The window manager's methods that the stations and the chest call are stood in by ones that
// only record the call: "name(object of the argument);".
std::string g_windowCalls;

void RecordWindow(VVObjectBase* self, const char* name, const CScriptCall& call) {
    const CValue target = call.Arg(0);
    g_windowCalls +=
        std::string(name) + "(" +
        (target.IsUndefined()
             ? ""
             : Game_Call(self, f_object_get_name, Game_GetOf(target, v_object_index)).Text()) +
        ");";
}

#define PROBE_WINDOW(name)                                                                         \
    GAME_ENTRY_SCRIPT(probe_objects_##name, "probe_objects." #name) {                              \
        RecordWindow(call.self, #name, call);                                                      \
        return CValue();                                                                           \
    }
PROBE_WINDOW(open_container_gui)
PROBE_WINDOW(open_crafting_gui)
PROBE_WINDOW(open_cooking_gui)
PROBE_WINDOW(open_smelting_gui)
PROBE_WINDOW(close_guis)
#undef PROBE_WINDOW

CValue g_windowManager = kNoone;

void StandInWindows(VVObjectBase* self) {
    if (!Exists(self, kObjGuiManager)) return;
    const CValue manager = Game_Call(self, f_instance_find, kObjGuiManager, 0);
    if (manager == g_windowManager) return;
    g_windowManager = manager;
    VVObjectBase* instance = Instance_FindById(manager.Int());
    const std::pair<const char*, ScriptFunction> methods[] = {
        {"open_container_gui", probe_objects_open_container_gui},
        {"open_crafting_gui", probe_objects_open_crafting_gui},
        {"open_cooking_gui", probe_objects_open_cooking_gui},
        {"open_smelting_gui", probe_objects_open_smelting_gui},
        {"close_guis", probe_objects_close_guis},
    };
    for (const auto& [name, entry] : methods)
        Game_Call(self, f_variable_instance_set, manager, name, Game_MakeMethod(entry, instance));
}

int32_t g_phase = 0;
int32_t g_steps = 0;
int32_t g_wait = 0;
CArea g_area;

bool Started(VVObjectBase* self) {
    if (g_phase == 0) {
        Game_Script(lfc_Script_scr_new_game, self);
        g_phase = 1;
    }
    FollowPlayer(self);
    StandInWindows(self);
    if (++g_steps > kPatience) {
        Print("no_world", g_phase);
        Probe_End(self);
        return false;
    }
    return true;
}

// "objects_recipes"

// A case's station runs its timed recipe to the end through its Step event; the cooking
// station's dish is then served. Gives the steps it took.
int32_t RunToEnd(VVObjectBase* self, const CValue& station) {
    int32_t steps = 0;
    while (!IsNoone(Game_GetOf(station, v_cooking)) && steps < kRunLimit) {
        Steps(station, 1);
        ++steps;
    }
    if (Game_GetOf(station, v_object_index) == CValue(kObjCookingStation))
        Call(self, station, v_activate);
    return steps;
}

std::map<std::string, CValue> g_stations;

void RunRecipeCases(VVObjectBase* self) {
    const std::map<std::string, CValue>& stations = g_stations;
    const char* cases = std::getenv("OBJECTS_CASES");
    std::istringstream in(cases ? cases : "");
    int32_t k = 0;
    for (std::string line; std::getline(in, line); ++k) {
        std::istringstream fields(line);
        std::string name, index, before;
        std::getline(fields, name, '|');
        std::getline(fields, index, '|');
        std::getline(fields, before, '|');
        const CValue station = stations.at(name);
        DestroyAll(self, kObjItem);
        SetInventory(self, before);
        const std::string key = "case_" + std::to_string(k);
        Print(key + "_can", Call(self, station, v_can_craft, std::stoi(index)));
        Call(self, station, v_craft, std::stoi(index));
        Print(key + "_taken", InventoryText(kObjPlayer, kFiller));
        Print(key + "_steps", name == "crafting" ? 0 : RunToEnd(self, station));
        int32_t fillers = 0;
        Print(key + "_after", InventoryText(kObjPlayer, kFiller, &fillers));
        Print(key + "_fillers", fillers);
        Print(key + "_dropped",
              DroppedText(self, Game_GetOf(station, v_x).Real(), Game_GetOf(station, v_y).Real()));
    }
    Print("cases", k);
    const CValue crafting = stations.at("crafting");
    std::string pages;
    for (const NameRef* scroll : {&v_scroll_up, &v_scroll_down, &v_scroll_down, &v_scroll_down,
                                  &v_scroll_down, &v_scroll_down, &v_scroll_up}) {
        Call(self, crafting, *scroll);
        pages += Number(Game_GetOf(crafting, v_page).Real());
    }
    Print("crafting_pages", pages);
    Print("player_x", Game_GetOf(kObjPlayer, v_x));
    Print("player_y", Game_GetOf(kObjPlayer, v_y));
    Print("cooking_x", Game_GetOf(stations.at("cooking"), v_x));
    Print("cooking_y", Game_GetOf(stations.at("cooking"), v_y));
}

// The smelting station's fire and light through a run, with paused steps in between.
void SmeltingRun(VVObjectBase* self) {
    const CValue station = g_stations.at("smelting");
    const CValue light = Game_GetOf(station, v_light);
    std::string seen;
    const auto look = [&] {
        seen += Game_GetOf(station, v_sprite_id).Text() + "/" +
                Number(Game_GetOf(light, v_EXTINGUISHED).Real()) + "/" +
                Number(Game_GetOf(station, v_cook_time).Real()) + ";";
    };
    DestroyAll(self, kObjItem);
    SetInventory(self, "0,0=75:1;");
    look();
    Call(self, station, v_craft, 0);
    look();
    Steps(station, 1);
    look();
    Game_SetGlobal(v_paused, true);
    Steps(station, 10);
    look();
    Game_SetGlobal(v_paused, false);
    Steps(station, 298);
    look();
    Steps(station, 1);
    look();
    Print("smelting_run", seen);
    Print("smelting_light_dx", Game_GetOf(light, v_x).Real() - Game_GetOf(station, v_x).Real());
    Print("smelting_light_dy", Game_GetOf(light, v_y).Real() - Game_GetOf(station, v_y).Real());
}

// The cooking station: a use during the run serves nothing, the dish waits for the next use;
// a station removed during a run hands its materials back, and its light goes with it.
void CookingRun(VVObjectBase* self) {
    const CValue station = g_stations.at("cooking");
    DestroyAll(self, kObjItem);
    SetInventory(self, "0,0=71:1;1,0=59:1;");
    Call(self, station, v_craft, 2);
    Steps(station, 60);
    Call(self, station, v_activate);
    Print("cooking_used_during_run", DroppedCounts(self));
    Steps(station, 60);
    Print("cooking_dish_waits", Game_GetOf(Game_GetOf(station, v_cooked_item), v_item_asset));
    Print("cooking_dish_dropped", DroppedCounts(self));
    const CValue light = Game_GetOf(station, v_light);
    Print("cooking_light_dx", Game_GetOf(light, v_x).Real() - Game_GetOf(station, v_x).Real());
    Print("cooking_light_dy", Game_GetOf(light, v_y).Real() - Game_GetOf(station, v_y).Real());
    Call(self, station, v_activate);
    DestroyAll(self, kObjItem);
    SetInventory(self, "0,0=71:2;1,0=82:1;");
    Call(self, station, v_craft, 0);
    Print("cooking_taken", InventoryText(kObjPlayer, kFiller));
    Steps(station, 100);
    Game_Call(self, f_instance_destroy, station);
    Print("cooking_removed_returns", InventoryText(kObjPlayer, kFiller));
    Print("cooking_removed_dropped", DroppedCounts(self));
    Print("cooking_removed_light", Exists(self, light));
}

// A swaying plant hit once: its flick over the next sway steps, and the idle sway's advance.
void FoliageFlick(VVObjectBase* self) {
    const CValue plant = g_area.Place(self, -2, 2, kObjDiscoPlant);
    const double phase = Game_GetOf(plant, v_wobble_time).Real();
    Call(self, plant, v_damage);
    std::string flick;
    for (int32_t i = 0; i < 21; ++i) {
        Steps(plant, 1);
        flick += Number(Game_GetOf(plant, v_damage_wobble).Real()) + ";";
    }
    Print("foliage_flick", flick);
    Print("foliage_phase_advance", Game_GetOf(plant, v_wobble_time).Real() - phase);
    Print("foliage_life", Game_GetOf(plant, v_life));
}

// A swaying plant drawn into a surface, five panels of 128 x 128 with the plant's origin at
// (64, 64) of each: plain, with a hit offset of 20, and its shadow at 180, 270 and 90 degrees;
// the pixels are saved (RGBA, rows top first) as "foliage_draw.bin".
void FoliageDraw(VVObjectBase* self) {
    constexpr int32_t kPanel = 128;
    const CValue plant =
        Game_Call(self, f_instance_create_layer, 0, 0, "Instances", kObjFlowerBlue);
    Game_SetOf(plant, v_wobble_strength, 0);
    Game_SetOf(plant, v_y, kPanel / 2);
    const CValue surface = Game_Call(self, f_surface_create, 5 * kPanel, kPanel);
    Game_Call(self, f_surface_set_target, surface);
    Game_Call(self, f_draw_clear_alpha, 0, 0);
    const auto at = [&](int32_t panel) { Game_SetOf(plant, v_x, panel * kPanel + kPanel / 2); };
    at(0);
    Call(self, plant, v_draw_current);
    at(1);
    Game_SetOf(plant, v_damage_wobble, 20);
    Call(self, plant, v_draw_current);
    const double angles[] = {180, 270, 90};
    for (int32_t k = 0; k < 3; ++k) {
        at(2 + k);
        Call(self, plant, v_draw_frame_shadow, 0, angles[k], 1);
    }
    Game_Call(self, f_surface_reset_target);
    const CValue buffer = Game_Call(self, f_buffer_create, 5 * kPanel * kPanel * 4, 0, 1);
    Game_Call(self, f_buffer_get_surface, buffer, surface, 0);
    Game_Call(self, f_buffer_save, buffer, "foliage_draw.bin");
    Game_Call(self, f_buffer_delete, buffer);
    Game_Call(self, f_surface_free, surface);
    Game_Call(self, f_instance_destroy, plant);
}

// A smelting station's Draw into a surface of four 256 x 192 panels, its position (128, 160) in
// the first and last: halfway through a run (first), at the start of the run (last); the
// progress bar's empty and full frames drawn alone at the bar's place (128, 64) in the second
// and third. Saved (RGBA, rows top first) as "station_bar.bin".
void StationBar(VVObjectBase* self) {
    constexpr int32_t kPanel = 256;
    constexpr int32_t kSprProgressBar = 15;
    const CValue station =
        Game_Call(self, f_instance_create_layer, 0, 0, "Instances", kObjSmeltingStation);
    VVObjectBase* instance = Instance_FindById(station.Int());
    SetInventory(self, "0,0=75:1;");
    Call(self, station, v_craft, 0);
    const CValue surface = Game_Call(self, f_surface_create, 4 * kPanel, 192);
    Game_Call(self, f_surface_set_target, surface);
    Game_Call(self, f_draw_clear_alpha, 0, 0);
    const auto draw = [&](int32_t panel) {
        Game_SetOf(station, v_x, panel * kPanel + 128);
        Game_SetOf(station, v_y, 160);
        lfc_Object_obj_smelting_station_Draw_0(instance, instance);
    };
    draw(3);
    Steps(station, 150);
    draw(0);
    for (int32_t frame = 0; frame < 2; ++frame)
        Game_Call(self, f_draw_sprite, kSprProgressBar, frame, (1 + frame) * kPanel + 128, 64);
    Game_Call(self, f_surface_reset_target);
    const CValue buffer = Game_Call(self, f_buffer_create, 4 * kPanel * 192 * 4, 0, 1);
    Game_Call(self, f_buffer_get_surface, buffer, surface, 0);
    Game_Call(self, f_buffer_save, buffer, "station_bar.bin");
    Game_Call(self, f_buffer_delete, buffer);
    Game_Call(self, f_surface_free, surface);
    Game_Call(self, f_instance_destroy, station);
}

// Using the stations and the chest as the player's use action does, idle and during runs, with
// the window calls they make.
void UseStations(VVObjectBase* self) {
    const CValue cooking = g_area.Place(self, 0, 2, kObjCookingStation);
    const CValue smelting = g_stations.at("smelting");
    const auto use = [&](const CValue& station, const std::string& name) {
        g_windowCalls.clear();
        Call(self, station, v_activate);
        Print("use_" + name, g_windowCalls);
    };
    const CValue chest = g_area.Place(self, 2, 2, kObjChest);
    use(chest, "chest");
    use(g_stations.at("crafting"), "crafting");
    use(cooking, "cooking_idle");
    SetInventory(self, "0,0=80:1;0,1=75:1;");
    g_windowCalls.clear();
    Call(self, cooking, v_craft, 1);
    Call(self, smelting, v_craft, 0);
    Print("use_crafted", g_windowCalls);
    use(cooking, "cooking_running");
    use(smelting, "smelting_running");
    Steps(cooking, 300);
    Steps(smelting, 300);
    use(cooking, "cooking_ready");
    use(cooking, "cooking_served");
    use(smelting, "smelting_done");
}

void RecipesStep(VVObjectBase* self) {
    if (!Started(self)) return;
    if (Game_GetBuiltin(self, v_room) != CValue(kRoomOverworld) || !AreaReady(self, &g_area))
        return;
    // The stations stand on their tiles' centres from the chunk's next tick.
    if (g_phase == 1) {
        g_area.Clear(self, 3);
        g_stations = {
            {"crafting", g_area.Place(self, -2, -2, kObjCraftingStation)},
            {"cooking", g_area.Place(self, 0, -2, kObjCookingStation)},
            {"smelting", g_area.Place(self, 2, -2, kObjSmeltingStation)},
        };
        g_phase = 2;
        return;
    }
    if (++g_wait < 2) return;
    RunRecipeCases(self);
    SmeltingRun(self);
    CookingRun(self);
    FoliageFlick(self);
    FoliageDraw(self);
    UseStations(self);
    StationBar(self);
    Probe_End(self);
}

const bool g_recipes = Probe_Register({"objects_recipes", nullptr, RecipesStep});

// "objects_world"

struct CPlaced {
    const char* name;
    int32_t i, j, object;
};

const CPlaced kPlaced[] = {
    {"fence_w", -1, -3, kObjWoodFence}, {"fence_e", 0, -3, kObjWoodFence},
    {"wall_x", 1, -3, kObjWoodWalls},   {"wall_n", 3, -3, kObjWoodWalls},
    {"wall_m", 3, -2, kObjWoodWalls},   {"wall_s", 3, -1, kObjWoodWalls},
    {"chest", -2, -1, kObjChest},       {"driller", 1, -1, kObjHoleDriller},
    {"torch", -3, 0, kObjTorch},        {"garlic", -1, 1, kObjCropGarlic},
    {"wheat", 0, 1, kObjCropWheat},     {"sapling", 1, 1, kObjForestTree},
    {"tree", 2, 1, kObjForestTree},
};

std::map<std::string, CValue> g_objects;
CValue g_hole;

void PrintTile(VVObjectBase* self, const std::string& name, int32_t i, int32_t j) {
    const CValue tile = g_area.Tile(self, i, j);
    Print("tile_" + name, Number(Game_GetOf(tile, v_pixel_x).Real()) + "," +
                              Number(Game_GetOf(tile, v_pixel_y).Real()));
}

void Save(VVObjectBase* self, int32_t slot) {
    Game_SetGlobal(v_SAVE_SLOT, slot);
    Game_Script(lfc_Script_scr_save_game, self);
}

// Places everything, fills the chest, plants and drills.
void BuildWorld(VVObjectBase* self) {
    g_area.Clear(self, 4);
    for (const CPlaced& placed : kPlaced) {
        if (placed.object == kObjCropGarlic || placed.object == kObjCropWheat)
            Game_SetOf(g_area.Tile(self, placed.i, placed.j), v_tilled, true);
        g_objects[placed.name] = g_area.Place(self, placed.i, placed.j, placed.object);
        PrintTile(self, placed.name, placed.i, placed.j);
    }
    PrintTile(self, "hole", 2, -1);
    const CValue chest = g_objects["chest"];
    SetSlot(self, chest, 0, 0, Stack(self, 88, 5));
    SetSlot(self, chest, 2, 1, Stack(self, 75, 3));
    SetSlot(self, chest, 1, 2, Stack(self, 71, 1));
    Call(self, g_objects["wheat"], v_max_age);
    Call(self, g_objects["tree"], v_max_age);

    const CValue driller = g_objects["driller"];
    Call(self, driller, v_activate);
    Print("driller_activated", Game_GetOf(driller, v_sprite_id));
    Call(self, driller, v_animation_end);
    Print("driller_extended", Game_GetOf(driller, v_sprite_id));
    Call(self, driller, v_activate);
    Print("driller_again", Game_GetOf(driller, v_sprite_id));
    Steps(driller, 1);
    Print("driller_ticks_1", Game_GetOf(driller, v_drill_ticks));
    Steps(driller, 298);
    Print("driller_hole_at_299", Game_GetOf(g_area.Tile(self, 2, -1), v_object));
    Steps(driller, 1);
    g_hole = Game_GetOf(g_area.Tile(self, 2, -1), v_object);
    Print("driller_hole", Game_Call(self, f_object_get_name, Game_GetOf(g_hole, v_object_index)));
    Print("driller_retracting", Game_GetOf(driller, v_sprite_id));
    Print("driller_drilling", Game_GetOf(driller, v_drilling));
    Call(self, driller, v_animation_end);
    Print("driller_idle", Game_GetOf(driller, v_sprite_id));
    Call(self, driller, v_activate);
    Print("driller_blocked", Game_GetOf(driller, v_sprite_id));
}

void PrintBuilt(VVObjectBase* self) {
    for (const char* piece : {"fence_w", "fence_e", "wall_x", "wall_n", "wall_m", "wall_s"})
        Print(std::string("frame_") + piece, Game_GetOf(g_objects[piece], v_image_index));
    const CValue torch = g_objects["torch"];
    const CValue light = Game_GetOf(torch, v_light);
    Print("torch_light_dx", Game_GetOf(light, v_x).Real() - Game_GetOf(torch, v_x).Real());
    Print("torch_light_dy", Game_GetOf(light, v_y).Real() - Game_GetOf(torch, v_y).Real());
    const CValue tile = g_area.Tile(self, 2, -1);
    Print("hole_dx", Game_GetOf(g_hole, v_x).Real() - Game_GetOf(tile, v_pixel_x).Real());
    Print("hole_dy", Game_GetOf(g_hole, v_y).Real() - Game_GetOf(tile, v_pixel_y).Real());
    for (const char* crop : {"garlic", "wheat", "sapling", "tree"})
        Print(std::string("stage_") + crop, Game_GetOf(g_objects[crop], v_stage));
}

// Empties the chest into the player, harvests, fells and breaks, as the player's hands would.
void Harvest(VVObjectBase* self) {
    SetInventory(self, "");
    const CValue chest = g_objects["chest"];
    for (int32_t c = 0; c < 3; ++c)
        for (int32_t r = 0; r < 3; ++r) {
            const CValue stack = Game_GetOf(chest, v_inventory)[c][r];
            if (IsNoone(Game_GetOf(stack, v_item_asset))) continue;
            Call(self, kObjPlayer, v_add_item, stack);
            SetSlot(self, chest, c, r, Stack(self, kNoone, 0));
        }
    Print("chest_emptied", InventoryText(chest, kNoone));
    Print("player_after_chest", InventoryText(kObjPlayer, kNoone));
    const struct {
        const char* name;
        int32_t hits;
    } cuts[] = {{"garlic", 1}, {"wheat", 1}, {"tree", 3}, {"wall_m", 3}, {"torch", 1}};
    const CValue light = Game_GetOf(g_objects["torch"], v_light);
    for (const auto& cut : cuts) {
        DestroyAll(self, kObjItem);
        for (int32_t hit = 0; hit < cut.hits; ++hit)
            Call(self, g_objects[cut.name], v_damage);
        Print(std::string("drops_") + cut.name, DroppedCounts(self));
        Print(std::string("gone_") + cut.name, !Exists(self, g_objects[cut.name]));
    }
    Print("torch_light_alive", Exists(self, light));
    Print("torch_light_fading", Game_GetOf(light, v_fading));
    Print("frame_wall_n_after", Game_GetOf(g_objects["wall_n"], v_image_index));
    Print("frame_wall_s_after", Game_GetOf(g_objects["wall_s"], v_image_index));
    DestroyAll(self, kObjItem);
}

void WorldStep(VVObjectBase* self) {
    if (!Started(self)) return;
    const CValue room = Game_GetBuiltin(self, v_room);
    switch (g_phase) {
    case 1:
        if (room != CValue(kRoomOverworld) || !AreaReady(self, &g_area)) return;
        BuildWorld(self);
        g_phase = 2;
        return;
    case 2:
        if (++g_wait < 4) return;
        PrintBuilt(self);
        Save(self, 1);
        Harvest(self);
        g_wait = 0;
        g_phase = 3;
        return;
    case 3:
        if (++g_wait < 3) return;
        // Entering the hole saves the world as it is now.
        Game_SetGlobal(v_SAVE_SLOT, 2);
        Call(self, g_hole, v_activate);
        g_phase = 4;
        return;
    case 4: {
        if (room != CValue(kRoomCaves) || WorldBusy()) return;
        const CValue tile = TileAt(self, Game_GetOf(kObjPlayer, v_ladder_spawn_x).Real(),
                                   Game_GetOf(kObjPlayer, v_ladder_spawn_y).Real());
        if (IsNoone(tile)) return;
        const CValue ladder = Game_GetOf(tile, v_object);
        if (IsNoone(ladder) || !Exists(self, ladder) ||
            Game_GetOf(ladder, v_object_index) != CValue(kObjLadder))
            return;
        Print("ladder_tile", Number(Game_GetOf(tile, v_pixel_x).Real()) + "," +
                                 Number(Game_GetOf(tile, v_pixel_y).Real()));
        Print("ladder_x", Game_GetOf(ladder, v_x));
        Print("ladder_y", Game_GetOf(ladder, v_y));
        Game_SetGlobal(v_SAVE_SLOT, 3);
        Call(self, ladder, v_activate);
        g_phase = 5;
        return;
    }
    case 5:
        if (room != CValue(kRoomOverworld) || WorldBusy()) return;
        Print("climbed_x", Game_GetOf(kObjPlayer, v_x));
        Print("climbed_y", Game_GetOf(kObjPlayer, v_y));
        Probe_End(self);
        return;
    }
}

const bool g_world = Probe_Register({"objects_world", nullptr, WorldStep});

} // namespace
