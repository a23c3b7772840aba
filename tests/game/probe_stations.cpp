// The "stations" scenario: a new game with a crafting, a cooking and a smelting station on the
// tiles beside the player. The recipe cases listed in STATION_CASES (one per line: station|recipe
// index|inventory) run through the stations' own methods, as their windows call them, with the
// station's Step event run on demand for the timed runs; the inventory after each case and what
// a timed run gave are printed. Then a smelting run with paused steps, a cooking run used early
// and a cooking station broken mid-run, the uses of each station with the window calls they
// make, and a smelting station's progress bar drawn into a surface. The player's use input is
// not in the game yet, so the probe calls activate itself.
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include "game/link/game_script.h"
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_id_map.h"
#include "tests/game/game_probe.h"
#include "tests/game/probe_objects.h"

GAME_BUILTIN_VAR(room)
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(object_index)
GAME_VAR(item_asset)
GAME_VAR(page)
GAME_VAR(cooking)
GAME_VAR(cooked_item)
GAME_VAR(sprite_id)
GAME_VAR(paused)
GAME_VAR(EXTINGUISHED)
GAME_VAR(cook_time)
GAME_VAR(light)
GAME_VAR(activate)
GAME_VAR(can_craft)
GAME_VAR(craft)
GAME_VAR(scroll_up)
GAME_VAR(scroll_down)
GAME_VAR(destroy)
GAME_FUNCTION(instance_create_layer)
GAME_FUNCTION(instance_destroy)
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
constexpr int32_t kObjChest = 9;
constexpr int32_t kObjCookingStation = 21;
constexpr int32_t kObjCraftingStation = 22;
constexpr int32_t kObjItem = 89;
constexpr int32_t kObjPlayer = 103;
constexpr int32_t kObjSmeltingStation = 110;
constexpr int32_t kRunLimit = 1000;
// The item that fills full inventories in the cases (the lasso: no recipe gives it, it does not
// stack); the inventories are printed without it.
constexpr int32_t kFiller = 73;

int32_t g_phase = 0;
int32_t g_wait = 0;
CProbeArea g_area;

// A case's station runs its timed recipe to the end through its Step event; the cooking
// station's dish is then served. Gives the steps it took.
int32_t RunToEnd(VVObjectBase* self, const CValue& station) {
    int32_t steps = 0;
    while (!ProbeObjects_IsNoone(Game_GetOf(station, v_cooking)) && steps < kRunLimit) {
        ProbeObjects_Steps(station, 1);
        ++steps;
    }
    if (Game_GetOf(station, v_object_index) == CValue(kObjCookingStation))
        Game_CallMethodOf(self, station, v_activate);
    return steps;
}

std::map<std::string, CValue> g_stations;

void RunRecipeCases(VVObjectBase* self) {
    const std::map<std::string, CValue>& stations = g_stations;
    const char* cases = std::getenv("STATION_CASES");
    std::istringstream in(cases ? cases : "");
    int32_t k = 0;
    for (std::string line; std::getline(in, line); ++k) {
        std::istringstream fields(line);
        std::string name, index, before;
        std::getline(fields, name, '|');
        std::getline(fields, index, '|');
        std::getline(fields, before, '|');
        const CValue station = stations.at(name);
        ProbeObjects_DestroyAll(self, kObjItem);
        ProbeObjects_SetInventory(self, before);
        const std::string key = "case_" + std::to_string(k);
        Probe_Print(key + "_can", Game_CallMethodOf(self, station, v_can_craft, std::stoi(index)));
        Game_CallMethodOf(self, station, v_craft, std::stoi(index));
        Probe_Print(key + "_taken", ProbeObjects_InventoryText(kObjPlayer, kFiller));
        Probe_Print(key + "_steps", name == "crafting" ? 0 : RunToEnd(self, station));
        int32_t fillers = 0;
        Probe_Print(key + "_after", ProbeObjects_InventoryText(kObjPlayer, kFiller, &fillers));
        Probe_Print(key + "_fillers", fillers);
        Probe_Print(key + "_dropped",
                    ProbeObjects_DroppedText(self, Game_GetOf(station, v_x).Real(),
                                             Game_GetOf(station, v_y).Real()));
    }
    Probe_Print("cases", k);
    const CValue crafting = stations.at("crafting");
    std::string pages;
    for (const NameRef* scroll : {&v_scroll_up, &v_scroll_down, &v_scroll_down, &v_scroll_down,
                                  &v_scroll_down, &v_scroll_down, &v_scroll_up}) {
        Game_CallMethodOf(self, crafting, *scroll);
        pages += ProbeObjects_Number(Game_GetOf(crafting, v_page).Real());
    }
    Probe_Print("crafting_pages", pages);
}

// The smelting station's fire and light through a run, with paused steps in between.
void SmeltingRun(VVObjectBase* self) {
    const CValue station = g_stations.at("smelting");
    const CValue light = Game_GetOf(station, v_light);
    std::string seen;
    const auto look = [&] {
        seen += Game_GetOf(station, v_sprite_id).Text() + "/" +
                ProbeObjects_Number(Game_GetOf(light, v_EXTINGUISHED).Real()) + "/" +
                ProbeObjects_Number(Game_GetOf(station, v_cook_time).Real()) + ";";
    };
    ProbeObjects_DestroyAll(self, kObjItem);
    ProbeObjects_SetInventory(self, "0,0=75:1;");
    look();
    Game_CallMethodOf(self, station, v_craft, 0);
    look();
    ProbeObjects_Steps(station, 1);
    look();
    Game_SetGlobal(v_paused, true);
    ProbeObjects_Steps(station, 10);
    look();
    Game_SetGlobal(v_paused, false);
    ProbeObjects_Steps(station, 298);
    look();
    ProbeObjects_Steps(station, 1);
    look();
    Probe_Print("smelting_run", seen);
    Probe_Print("smelting_light_dx",
                Game_GetOf(light, v_x).Real() - Game_GetOf(station, v_x).Real());
    Probe_Print("smelting_light_dy",
                Game_GetOf(light, v_y).Real() - Game_GetOf(station, v_y).Real());
}

// The cooking station: a use during the run serves nothing, the dish waits for the next use;
// a station broken during a run drops its materials, and its light goes with it.
void CookingRun(VVObjectBase* self) {
    const CValue station = g_stations.at("cooking");
    ProbeObjects_DestroyAll(self, kObjItem);
    ProbeObjects_SetInventory(self, "0,0=71:1;1,0=59:1;");
    Game_CallMethodOf(self, station, v_craft, 2);
    ProbeObjects_Steps(station, 60);
    Game_CallMethodOf(self, station, v_activate);
    Probe_Print("cooking_used_during_run", ProbeObjects_DroppedCounts(self));
    ProbeObjects_Steps(station, 60);
    Probe_Print("cooking_dish_waits", Game_GetOf(Game_GetOf(station, v_cooked_item), v_item_asset));
    Probe_Print("cooking_dish_dropped", ProbeObjects_DroppedCounts(self));
    const CValue light = Game_GetOf(station, v_light);
    Probe_Print("cooking_light_dx",
                Game_GetOf(light, v_x).Real() - Game_GetOf(station, v_x).Real());
    Probe_Print("cooking_light_dy",
                Game_GetOf(light, v_y).Real() - Game_GetOf(station, v_y).Real());
    Game_CallMethodOf(self, station, v_activate);
    ProbeObjects_DestroyAll(self, kObjItem);
    ProbeObjects_SetInventory(self, "0,0=71:2;1,0=82:1;");
    Game_CallMethodOf(self, station, v_craft, 0);
    Probe_Print("cooking_taken", ProbeObjects_InventoryText(kObjPlayer, kFiller));
    ProbeObjects_Steps(station, 100);
    Game_CallMethodOf(self, station, v_destroy);
    Probe_Print("cooking_broken_inventory", ProbeObjects_InventoryText(kObjPlayer, kFiller));
    Probe_Print("cooking_broken_dropped", ProbeObjects_DroppedCounts(self));
    Probe_Print("cooking_broken_light", ProbeObjects_Exists(self, light));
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
    ProbeObjects_SetInventory(self, "0,0=75:1;");
    Game_CallMethodOf(self, station, v_craft, 0);
    const CValue surface = Game_Call(self, f_surface_create, 4 * kPanel, 192);
    Game_Call(self, f_surface_set_target, surface);
    Game_Call(self, f_draw_clear_alpha, 0, 0);
    const auto draw = [&](int32_t panel) {
        Game_SetOf(station, v_x, panel * kPanel + 128);
        Game_SetOf(station, v_y, 160);
        lfc_Object_obj_smelting_station_Draw_0(instance, instance);
    };
    draw(3);
    ProbeObjects_Steps(station, 150);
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
        ProbeObjects_WindowCalls().clear();
        Game_CallMethodOf(self, station, v_activate);
        Probe_Print("use_" + name, ProbeObjects_WindowCalls());
    };
    const CValue chest = g_area.Place(self, 2, 2, kObjChest);
    use(chest, "chest");
    use(g_stations.at("crafting"), "crafting");
    use(cooking, "cooking_idle");
    ProbeObjects_SetInventory(self, "0,0=80:1;0,1=75:1;");
    ProbeObjects_WindowCalls().clear();
    Game_CallMethodOf(self, cooking, v_craft, 1);
    Game_CallMethodOf(self, smelting, v_craft, 0);
    Probe_Print("use_crafted", ProbeObjects_WindowCalls());
    ProbeObjects_SetInventory(self, "0,0=80:1;0,1=75:1;");
    Game_CallMethodOf(self, cooking, v_craft, 1);
    Game_CallMethodOf(self, smelting, v_craft, 0);
    Probe_Print("crafted_during_run", ProbeObjects_InventoryText(kObjPlayer, kFiller));
    use(cooking, "cooking_running");
    use(smelting, "smelting_running");
    ProbeObjects_Steps(cooking, 300);
    ProbeObjects_Steps(smelting, 300);
    use(cooking, "cooking_ready");
    use(cooking, "cooking_served");
    use(smelting, "smelting_done");
}

void StationsStep(VVObjectBase* self) {
    if (!ProbeObjects_Start(self, &g_phase)) return;
    if (Game_GetBuiltin(self, v_room) != CValue(kRoomOverworld) ||
        !ProbeObjects_AreaReady(self, &g_area))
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
    UseStations(self);
    StationBar(self);
    Probe_End(self);
}

const bool g_registered = Probe_Register({"stations", nullptr, StationsStep});
} // namespace
