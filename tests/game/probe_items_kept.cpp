// Scenarios "items_kept" and "items_kept_saved": a new game's player in a cleared base runs the
// cases where items used to be lost, one stage after another, through the game's own methods
// and windows, and prints what became of the items.
//   items_kept: crafting with a full inventory (the player's window and a crafting station),
//   pick-ups with a full inventory, leaving the boat with one, the held stack when the windows
//   close, dying with a window open (and the input after the respawn), timed stations broken
//   with a run or a dish, and a hole driller broken while it drills.
//   items_kept_saved: timed stations and a drilling hole driller taken away with their chunk and
//   brought back, a save taken while a stack is held, a quit and a load of the slot, and a
//   player file with stacks in the hidden row 0, without units and over their stack limit.
#include <functional>
#include <string>
#include <vector>

#include "game/saves/save_files.h"
#include "game/link/game_script.h"
#include "tests/game/game_probe.h"
#include "tests/game/probe_block.h"
#include "tests/game/probe_gui.h"
#include "tests/game/probe_objects.h"

GAME_BUILTIN_VAR(room)
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_VAR(SAVE_SLOT)
GAME_VAR(loading)
GAME_VAR(generating)
GAME_VAR(state)
GAME_VAR(inventory)
GAME_VAR(in_hand)
GAME_VAR(in_boat)
GAME_VAR(item_asset)
GAME_VAR(amount)
GAME_VAR(itemstack)
GAME_VAR(pickup_delay)
GAME_VAR(z)
GAME_VAR(object)
GAME_VAR(cooking)
GAME_VAR(cook_time)
GAME_VAR(cooked_item)
GAME_VAR(sprite_id)
GAME_VAR(drill_ticks)
GAME_VAR(run_sound)
GAME_VAR(open_guis)
GAME_VAR(selected_tile)
GAME_VAR(activate)
GAME_VAR(activate_button)
GAME_VAR(craft)
GAME_VAR(destroy)
GAME_VAR(damage)
GAME_VAR(use_hotbar)
GAME_VAR(close_guis)
GAME_VAR(open_player_inventory)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(instance_number)
GAME_FUNCTION(instance_find)
GAME_FUNCTION(instance_destroy)
GAME_FUNCTION(variable_instance_exists)
GAME_FUNCTION(struct_get)
GAME_FUNCTION(room_goto)
GAME_FUNCTION(string)
GAME_FUNCTION(audio_is_playing)
GAME_FUNCTION(keyboard_key_press)
GAME_FUNCTION(keyboard_key_release)

namespace {

constexpr int32_t kNoone = -4;
constexpr int32_t kTile = 64;
constexpr int32_t kRoomMainMenu = 1;
constexpr int32_t kObjCamera = 5;
constexpr int32_t kObjCookingStation = 21;
constexpr int32_t kObjCraftingStation = 22;
constexpr int32_t kObjFloatText = 37;
constexpr int32_t kObjGuiManager = 47;
constexpr int32_t kObjHoleDriller = 56;
constexpr int32_t kObjItem = 89;
constexpr int32_t kObjPlayer = 103;
constexpr int32_t kObjSmeltingStation = 110;
constexpr int32_t kKeyE = 69;
constexpr int32_t kFiller = 73;
constexpr int32_t kPatience = 3000;

// A stage runs once and gives the frames to wait before the next one, or -1 to run again in the
// next frame (it waits for something).
using Stage = std::function<int32_t(VVObjectBase*)>;

std::vector<Stage> g_stages;
size_t g_next = 0;
int32_t g_wait = 0;
int32_t g_patience = 0;
bool g_ready = false;
CProbeArea g_base;

template <class... A> CValue Manager(VVObjectBase* self, const NameRef& method, const A&... args) {
    return Game_CallMethodOf(self, kObjGuiManager, method, args...);
}

template <class... A>
CValue PlayerCall(VVObjectBase* self, const NameRef& method, const A&... args) {
    return Game_CallMethodOf(self, kObjPlayer, method, args...);
}

CValue Stack(VVObjectBase* self, int32_t item, double amount) {
    return ProbeObjects_Stack(self, item, amount);
}

// Every visible slot holds a filler (a lasso: no recipe takes or gives one, it does not stack)
// but for the named ones ("c,r=item:amount;"); row 0 is empty unless named.
void FullInventory(VVObjectBase* self, const std::string& named) {
    std::string layout = "*=" + std::to_string(kFiller) + ":1;";
    for (int32_t c = 0; c < 7; ++c)
        layout += std::to_string(c) + ",0=-4:0;";
    ProbeObjects_SetInventory(self, layout + named);
}

void EmptyInventory(VVObjectBase* self, const std::string& named) {
    ProbeObjects_SetInventory(self, named);
}

// The player's filled slots but for the fillers.
std::string Grid() {
    return ProbeObjects_InventoryText(kObjPlayer, kFiller);
}

double RowZeroUnits() {
    const CValue grid = Game_GetOf(kObjPlayer, v_inventory);
    double units = 0;
    for (int32_t c = 0; c < grid.Length(); ++c)
        if (Game_GetOf(grid.At(c, 0), v_item_asset) != CValue(kNoone))
            units += Game_GetOf(grid.At(c, 0), v_amount).Real();
    return units;
}

std::string Hand() {
    return ProbeGui_Hand();
}

void PlacePlayer(double x, double y) {
    Game_SetOf(kObjPlayer, v_x, x);
    Game_SetOf(kObjPlayer, v_y, y);
}

void ToBase() {
    PlacePlayer(g_base.cx, g_base.cy);
}

bool BaseReady(VVObjectBase* self) {
    if (ProbeObjects_WorldBusy()) return false;
    for (int32_t i = -4; i <= 4; ++i)
        for (int32_t j = -4; j <= 4; ++j)
            if (ProbeObjects_IsNoone(g_base.Tile(self, i, j))) return false;
    return true;
}

CValue OpenWindows() {
    return Game_GetOf(kObjGuiManager, v_open_guis);
}

int32_t FloatTexts(VVObjectBase* self) {
    return Game_Call(self, f_instance_number, kObjFloatText).Int();
}

bool Playing(VVObjectBase* self, const CValue& sound) {
    return !sound.IsUndefined() && Game_Call(self, f_audio_is_playing, sound).Bool();
}

// Dropped items, by item, everywhere.
std::string Dropped(VVObjectBase* self) {
    return ProbeObjects_DroppedCounts(self);
}

void ClearDropped(VVObjectBase* self) {
    ProbeObjects_DestroyAll(self, kObjItem);
}

CValue Spawn(VVObjectBase* self, int32_t item, double amount, double x, double y) {
    const CValue dropped =
        Game_Script(lfc_Script_scr_spawn_item, self, Stack(self, item, amount), x, y, 0, 0, 0.5);
    return dropped;
}

// Quits to the main menu as the pause menu does; the next stage loads the slot there.
int32_t Quit(VVObjectBase* self) {
    Manager(self, v_close_guis);
    Game_Call(self, f_instance_destroy, kObjCamera);
    Game_Call(self, f_instance_destroy, kObjPlayer);
    Game_Call(self, f_room_goto, kRoomMainMenu);
    return 0;
}

int32_t LoadInMenu(VVObjectBase* self) {
    if (Game_GetBuiltin(self, v_room) != CValue(kRoomMainMenu)) return -1;
    Game_Script(lfc_Script_scr_load_game, self);
    return 0;
}

int32_t AwaitBase(VVObjectBase* self) {
    if (!ProbeGui_World(self) || !BaseReady(self)) {
        if (Game_Call(self, f_instance_exists, kObjPlayer).Bool()) ToBase();
        return -1;
    }
    ToBase();
    return 3;
}

// The tile's object on the base, by its offset.
CValue ObjectAt(VVObjectBase* self, int32_t i, int32_t j) {
    return Game_GetOf(g_base.Tile(self, i, j), v_object);
}

// --- items_kept -------------------------------------------------------------------------------

CValue g_crafting;
CValue g_driller;

std::vector<Stage> KeptStages() {
    std::vector<Stage> s;
    // The player crafting window, opened from the inventory's tab, with the visible slots full
    // and no stack used up: the crafting station it makes drops at the player's feet.
    s.push_back([](VVObjectBase* self) {
        FullInventory(self, "0,4=88:5;");
        Manager(self, v_open_player_inventory);
        return 2;
    });
    s.push_back([](VVObjectBase* self) {
        Game_CallMethodOf(self, OpenWindows()[0], v_activate_button, 0, 0, 0);
        return 2;
    });
    s.push_back([](VVObjectBase* self) {
        Probe_Print("player_craft_windows", OpenWindows().Length());
        Game_CallMethodOf(self, OpenWindows()[0], v_activate_button, 0, 0, 0);
        Probe_Print("player_craft_grid", Grid());
        Probe_Print("player_craft_row0", RowZeroUnits());
        Probe_Print("player_craft_dropped", Dropped(self));
        Manager(self, v_close_guis);
        ClearDropped(self);
        return 8;
    });
    // The crafting station's window: a torch from one wood, with no room for it.
    s.push_back([](VVObjectBase* self) {
        FullInventory(self, "0,4=88:3;");
        g_crafting = g_base.Place(self, 2, 0, kObjCraftingStation);
        Game_CallMethodOf(self, g_crafting, v_activate);
        return 2;
    });
    s.push_back([](VVObjectBase* self) {
        Game_CallMethodOf(self, OpenWindows()[0], v_activate_button, 0, 3, 0);
        Probe_Print("station_craft_grid", Grid());
        Probe_Print("station_craft_dropped", Dropped(self));
        Manager(self, v_close_guis);
        ClearDropped(self);
        return 60;
    });
    // A pick-up with only the hidden row free stays on the ground, silent; with one slot of a
    // stack of three boats only one boat is taken.
    s.push_back([](VVObjectBase* self) {
        FullInventory(self, "");
        Probe_Print("pickup_texts_before", FloatTexts(self));
        Spawn(self, 88, 4, g_base.cx, g_base.cy);
        return 40;
    });
    s.push_back([](VVObjectBase* self) {
        Probe_Print("pickup_full_dropped", Dropped(self));
        Probe_Print("pickup_full_row0", RowZeroUnits());
        Probe_Print("pickup_full_texts", FloatTexts(self));
        Probe_Print("pickup_full_sound", Game_Call(self, f_audio_is_playing, 9));
        FullInventory(self, "3,2=-4:0;");
        return 20;
    });
    s.push_back([](VVObjectBase* self) {
        Probe_Print("pickup_room_dropped", Dropped(self));
        Probe_Print("pickup_room_grid", Grid());
        FullInventory(self, "3,2=-4:0;");
        Spawn(self, 58, 3, g_base.cx, g_base.cy);
        return 40;
    });
    s.push_back([](VVObjectBase* self) {
        Probe_Print("pickup_boats_dropped", Dropped(self));
        Probe_Print("pickup_boats_grid", Grid());
        ClearDropped(self);
        return 1;
    });
    // Leaving the boat onto land with the visible slots full: the boat lies beside the player.
    s.push_back([](VVObjectBase* self) {
        FullInventory(self, "");
        Game_SetOf(kObjPlayer, v_in_boat, true);
        Game_SetOf(kObjPlayer, v_selected_tile, g_base.Tile(self, 0, 1));
        PlayerCall(self, v_use_hotbar);
        Probe_Print("boat_in_boat", Game_GetOf(kObjPlayer, v_in_boat));
        Probe_Print("boat_dropped", Dropped(self));
        Probe_Print("boat_row0", RowZeroUnits());
        ClearDropped(self);
        ToBase();
        return 10;
    });
    // A stack held when the windows close goes back into the inventory, or to the player's feet
    // when there is no room.
    s.push_back([](VVObjectBase* self) {
        EmptyInventory(self, "0,4=88:2;");
        Manager(self, v_open_player_inventory);
        Game_SetOf(kObjPlayer, v_in_hand, Stack(self, 75, 7));
        return 3;
    });
    s.push_back([](VVObjectBase* self) {
        Manager(self, v_close_guis);
        Probe_Print("hand_closed_hand", Hand());
        Probe_Print("hand_closed_grid", Grid());
        FullInventory(self, "");
        return 8;
    });
    s.push_back([](VVObjectBase* self) {
        Manager(self, v_open_player_inventory);
        Game_SetOf(kObjPlayer, v_in_hand, Stack(self, 75, 4));
        return 3;
    });
    s.push_back([](VVObjectBase* self) {
        Manager(self, v_close_guis);
        Probe_Print("hand_full_hand", Hand());
        Probe_Print("hand_full_dropped", Dropped(self));
        ClearDropped(self);
        EmptyInventory(self, "");
        return 8;
    });
    // Dying with the inventory open and a stack held: the windows close and the stack goes
    // back; after the respawn the inventory key opens the inventory again.
    s.push_back([](VVObjectBase* self) {
        Manager(self, v_open_player_inventory);
        Game_SetOf(kObjPlayer, v_in_hand, Stack(self, 88, 3));
        return 3;
    });
    s.push_back([](VVObjectBase* self) {
        PlayerCall(self, v_damage, 1000);
        Probe_Print("death_state", Game_GetOf(kObjPlayer, v_state));
        return 2;
    });
    s.push_back([](VVObjectBase*) {
        Probe_Print("death_windows", OpenWindows().Length());
        Probe_Print("death_hand", Hand());
        Probe_Print("death_grid", Grid());
        return 0;
    });
    s.push_back([](VVObjectBase*) {
        if (Game_GetOf(kObjPlayer, v_state) == CValue("DYING")) return -1;
        Probe_Print("respawn_state", Game_GetOf(kObjPlayer, v_state));
        return 12;
    });
    s.push_back([](VVObjectBase* self) {
        Game_Call(self, f_keyboard_key_press, kKeyE);
        return 1;
    });
    s.push_back([](VVObjectBase* self) {
        Game_Call(self, f_keyboard_key_release, kKeyE);
        return 2;
    });
    s.push_back([](VVObjectBase* self) {
        Probe_Print("respawn_input_state", Game_GetOf(kObjPlayer, v_state));
        Probe_Print("respawn_input_windows", OpenWindows().Length());
        Manager(self, v_close_guis);
        ToBase();
        return 10;
    });
    s.push_back(AwaitBase);
    // Timed stations broken with the visible slots full: a cooking run in progress, a waiting
    // dish and a smelting run all drop at the station, with the station's own item.
    s.push_back([](VVObjectBase* self) {
        FullInventory(self, "0,4=71:1;1,4=59:1;2,4=80:1;3,4=75:1;");
        const CValue run = g_base.Place(self, -2, -1, kObjCookingStation);
        const CValue dish = g_base.Place(self, -2, 0, kObjCookingStation);
        const CValue smelting = g_base.Place(self, -2, 1, kObjSmeltingStation);
        Game_CallMethodOf(self, run, v_craft, 2);
        Game_CallMethodOf(self, dish, v_craft, 1);
        Game_CallMethodOf(self, smelting, v_craft, 0);
        FullInventory(self, "");
        ProbeObjects_Steps(dish, 300);
        ProbeObjects_Steps(run, 10);
        ProbeObjects_Steps(smelting, 10);
        Probe_Print("break_dish_waits", Game_GetOf(Game_GetOf(dish, v_cooked_item), v_item_asset));
        Game_CallMethodOf(self, run, v_destroy);
        Probe_Print("break_run_dropped", Dropped(self));
        ClearDropped(self);
        Game_CallMethodOf(self, dish, v_destroy);
        Probe_Print("break_dish_dropped", Dropped(self));
        ClearDropped(self);
        Game_CallMethodOf(self, smelting, v_destroy);
        Probe_Print("break_smelting_dropped", Dropped(self));
        Probe_Print("break_grid", Grid());
        ClearDropped(self);
        return 5;
    });
    // A hole driller broken while it drills: its sound stops.
    s.push_back([](VVObjectBase* self) {
        g_driller = g_base.Place(self, -3, 2, kObjHoleDriller);
        Game_CallMethodOf(self, g_driller, v_activate);
        return 0;
    });
    s.push_back([](VVObjectBase*) {
        if (Game_GetOf(g_driller, v_sprite_id) != CValue("DRILLING")) return -1;
        return 20;
    });
    s.push_back([](VVObjectBase* self) {
        const CValue sound = Game_GetOf(g_driller, v_run_sound);
        Probe_Print("driller_playing", Playing(self, sound));
        Game_CallMethodOf(self, g_driller, v_destroy);
        Probe_Print("driller_broken_playing", Playing(self, sound));
        ClearDropped(self);
        return 1;
    });
    return s;
}

// --- items_kept_saved -------------------------------------------------------------------------

CValue g_sound;

std::vector<Stage> SavedStages() {
    std::vector<Stage> s;
    // A cooking station with its dish waiting, a smelting run a third done and a driller
    // drilling; the player goes far enough for the base's chunks to unload, and comes back.
    s.push_back([](VVObjectBase* self) {
        EmptyInventory(self, "0,4=71:1;1,4=59:1;2,4=75:1;");
        const CValue dish = g_base.Place(self, 2, -1, kObjCookingStation);
        g_base.Place(self, 2, 0, kObjSmeltingStation);
        Game_CallMethodOf(self, dish, v_craft, 2);
        ProbeObjects_Steps(dish, 120);
        g_driller = g_base.Place(self, -3, 0, kObjHoleDriller);
        Game_CallMethodOf(self, g_driller, v_activate);
        return 0;
    });
    s.push_back([](VVObjectBase*) {
        if (Game_GetOf(g_driller, v_sprite_id) != CValue("DRILLING")) return -1;
        return 50;
    });
    s.push_back([](VVObjectBase* self) {
        const CValue smelting = ObjectAt(self, 2, 0);
        Game_CallMethodOf(self, smelting, v_craft, 0);
        ProbeObjects_Steps(smelting, 100);
        g_sound = Game_GetOf(g_driller, v_run_sound);
        Probe_Print("unload_driller_ticks_before", Game_GetOf(g_driller, v_drill_ticks));
        Probe_Print("unload_smelting_left_before", Game_GetOf(smelting, v_cook_time));
        PlacePlayer(g_base.cx + 5000, g_base.cy);
        return 90;
    });
    s.push_back([](VVObjectBase* self) {
        Probe_Print("unload_driller_exists", Game_Call(self, f_instance_exists, g_driller));
        Probe_Print("unload_driller_playing", Playing(self, g_sound));
        ToBase();
        return 0;
    });
    s.push_back(AwaitBase);
    s.push_back([](VVObjectBase* self) {
        const CValue dish = ObjectAt(self, 2, -1);
        const CValue smelting = ObjectAt(self, 2, 0);
        const CValue driller = ObjectAt(self, -3, 0);
        Probe_Print("back_dish", Game_GetOf(Game_GetOf(dish, v_cooked_item), v_item_asset));
        Probe_Print("back_smelting_left", Game_GetOf(smelting, v_cook_time));
        Probe_Print("back_driller", Game_GetOf(driller, v_sprite_id));
        Probe_Print("back_driller_ticks", Game_GetOf(driller, v_drill_ticks));
        Probe_Print("back_driller_playing", Playing(self, Game_GetOf(driller, v_run_sound)));
        return 0;
    });
    // The smelting run ends after what was left of it.
    s.push_back([](VVObjectBase* self) {
        if (!ProbeObjects_IsNoone(Game_GetOf(ObjectAt(self, 2, 0), v_cooking))) return -1;
        Probe_Print("back_smelting_dropped", Dropped(self));
        ClearDropped(self);
        return 2;
    });
    // A new smelting run, then a save taken with the inventory open and a stack held.
    s.push_back([](VVObjectBase* self) {
        EmptyInventory(self, "0,4=75:3;");
        Game_CallMethodOf(self, ObjectAt(self, 2, 0), v_craft, 0);
        Manager(self, v_open_player_inventory);
        return 3;
    });
    s.push_back([](VVObjectBase* self) {
        Game_SetOf(kObjPlayer, v_in_hand, Stack(self, 88, 9));
        Game_Script(lfc_Script_scr_save_game, self);
        SaveFile_FinishSave(self);
        Probe_Print("save_hand", Hand());
        Probe_Print("save_grid", Grid());
        const std::string slot = Game_Call(self, f_string, Game_GetGlobal(v_SAVE_SLOT)).Text();
        const CValue player = SaveFile_ReadPlayer(self, "player" + slot + ".json");
        double wood = 0;
        const CValue grid = Game_Call(self, f_struct_get, player, "inventory");
        for (int32_t c = 0; c < grid.Length(); ++c)
            for (int32_t r = 0; r < grid[c].Length(); ++r)
                if (Game_GetOf(grid.At(c, r), v_item_asset) == CValue(88))
                    wood += Game_GetOf(grid.At(c, r), v_amount).Real();
        Probe_Print("save_file_wood", wood);
        g_sound = Game_GetOf(ObjectAt(self, -3, 0), v_run_sound);
        return 0;
    });
    s.push_back(Quit);
    s.push_back([](VVObjectBase* self) {
        if (Game_GetBuiltin(self, v_room) != CValue(kRoomMainMenu)) return -1;
        Probe_Print("quit_driller_playing", Playing(self, g_sound));
        return 0;
    });
    s.push_back(LoadInMenu);
    s.push_back(AwaitBase);
    s.push_back([](VVObjectBase* self) {
        Probe_Print("load_grid", Grid());
        Probe_Print("load_dish",
                    Game_GetOf(Game_GetOf(ObjectAt(self, 2, -1), v_cooked_item), v_item_asset));
        Probe_Print("load_smelting_running",
                    !ProbeObjects_IsNoone(Game_GetOf(ObjectAt(self, 2, 0), v_cooking)));
        const CValue driller = ObjectAt(self, -3, 0);
        Probe_Print("load_driller", Game_GetOf(driller, v_sprite_id));
        Probe_Print("load_driller_playing", Playing(self, Game_GetOf(driller, v_run_sound)));
        return 0;
    });
    // A player file with stacks in row 0, a stack without units and three boats in one slot;
    // two visible slots are free for them.
    s.push_back([](VVObjectBase* self) {
        FullInventory(self,
                      "0,4=88:0;1,4=58:3;2,4=-4:0;3,4=75:5;0,0=75:2;1,0=78:4;2,0=84:1;3,0=85:1;");
        Game_Script(lfc_Script_scr_save_game, self);
        return 0;
    });
    s.push_back(Quit);
    s.push_back(LoadInMenu);
    s.push_back(AwaitBase);
    s.push_back([](VVObjectBase* self) {
        Probe_Print("settle_grid", Grid());
        Probe_Print("settle_row0", RowZeroUnits());
        Probe_Print("settle_dropped", Dropped(self));
        return 0;
    });
    return s;
}

void Run(VVObjectBase* self, const std::vector<Stage>& (*stages)()) {
    if (!g_ready) {
        if (!ProbeGui_World(self)) return;
        CProbeArea area;
        if (!ProbeObjects_AreaReady(self, &area)) return;
        g_base = area;
        g_ready = true;
        g_stages = stages();
        return;
    }
    if (Game_Call(self, f_instance_exists, kObjPlayer).Bool() &&
        Game_GetBuiltin(self, v_room) != CValue(kRoomMainMenu))
        ProbeGui_World(self);
    if (g_wait > 0) {
        --g_wait;
        return;
    }
    if (g_next >= g_stages.size()) {
        Probe_Print("stages", double(g_next));
        Probe_End(self);
        return;
    }
    if (++g_patience > kPatience) {
        Probe_Print("stuck", double(g_next));
        Probe_End(self);
        return;
    }
    const int32_t wait = g_stages[g_next](self);
    if (wait < 0) return;
    g_wait = wait;
    g_patience = 0;
    ++g_next;
}

const std::vector<Stage>& Kept() {
    static const std::vector<Stage> stages = KeptStages();
    return stages;
}

const std::vector<Stage>& Saved() {
    static const std::vector<Stage> stages = SavedStages();
    return stages;
}

const bool g_kept =
    Probe_Register({"items_kept", nullptr, [](VVObjectBase* self) { Run(self, Kept); }});
const bool g_saved =
    Probe_Register({"items_kept_saved", nullptr, [](VVObjectBase* self) { Run(self, Saved); }});

} // namespace
