// The helpers of the world-object scenarios.
#include "tests/game/probe_objects.h"

#include <map>
#include <sstream>
#include <vector>

#include "game/link/game_script.h"
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_id_map.h"
#include "tests/game/game_probe.h"

GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(object_index)
GAME_VAR(generating)
GAME_VAR(loading)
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
GAME_VAR(place)
GAME_FUNCTION(instance_create_layer)
GAME_FUNCTION(instance_destroy)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(instance_number)
GAME_FUNCTION(instance_find)
GAME_FUNCTION(event_perform)
GAME_FUNCTION(array_set)
GAME_FUNCTION(variable_instance_set)
GAME_FUNCTION(object_get_name)

namespace {

constexpr int32_t kNoone = -4;
constexpr int32_t kTile = 64;
constexpr int32_t kEventStep = 3;
constexpr int32_t kObjCamera = 5;
constexpr int32_t kObjChunkLoader = 14;
constexpr int32_t kObjGuiManager = 47;
constexpr int32_t kObjItem = 89;
constexpr int32_t kObjPlayer = 103;
constexpr int32_t kPatience = 4000;

// Replaces the camera's own center method with one that does nothing, so a call to it leaves the
// position set in FollowPlayer alone.
RValue* StayCentred(VVObjectBase*, VVObjectBase*, RValue* result, int32_t, RValue**) {
    return result;
}

// The camera stays on the player, so the chunks around it stay active.
void FollowPlayer(VVObjectBase* self) {
    if (!ProbeObjects_Exists(self, kObjPlayer) || !ProbeObjects_Exists(self, kObjCamera)) return;
    Game_SetOf(kObjCamera, v_center, Game_MakeMethod(StayCentred, self));
    Game_Call(self, f_variable_instance_set, kObjCamera, "x", Game_GetOf(kObjPlayer, v_x));
    Game_Call(self, f_variable_instance_set, kObjCamera, "y", Game_GetOf(kObjPlayer, v_y));
}

std::string g_windowCalls;

// Appends one entry per call, in call order: "close_guis();" without an argument, or with the
// object name of the first argument between the brackets.
void RecordWindow(VVObjectBase* self, const char* name, const CScriptCall& call) {
    const CValue target = call.Arg(0);
    g_windowCalls +=
        std::string(name) + "(" +
        (target.IsUndefined()
             ? ""
             : Game_Call(self, f_object_get_name, Game_GetOf(target, v_object_index)).Text()) +
        ");";
}

// Each use defines a script that logs its own name and returns undefined, so the game's call
// completes without a window opening.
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

// Each room's window manager gets the recording methods once.
void StandInWindows(VVObjectBase* self) {
    if (!ProbeObjects_Exists(self, kObjGuiManager)) return;
    const CValue manager = Game_Call(self, f_instance_find, kObjGuiManager, 0);
    // The same instance means the methods are in place. A new room's manager has another id, so it
    // is fitted out again.
    if (manager == g_windowManager) return;
    g_windowManager = manager;
    // The methods are bound to the manager itself, so call.self in the recorders is the manager.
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

int32_t g_steps = 0;

} // namespace

// cx and cy are the middle of the centre tile, so whole-tile offsets land in the middle of a
// neighbour: with cx 4000, i = -1 asks for x 3936, in the tile that starts at 3904.
CValue CProbeArea::Tile(VVObjectBase* self, int32_t i, int32_t j) const {
    return ProbeObjects_TileAt(self, cx + i * kTile, cy + j * kTile);
}

// Empties a square of 2 * reach + 1 tiles a side, so reach 2 covers 25. ProbeObjects_AreaReady
// checks tiles only up to 4 away.
void CProbeArea::Clear(VVObjectBase* self, int32_t reach) const {
    for (int32_t i = -reach; i <= reach; ++i)
        for (int32_t j = -reach; j <= reach; ++j) {
            const CValue tile = Tile(self, i, j);
            const CValue object = Game_GetOf(tile, v_object);
            if (!ProbeObjects_IsNoone(object) && ProbeObjects_Exists(self, object))
                Game_Call(self, f_instance_destroy, object);
            Game_SetOf(tile, v_object, kNoone);
            Game_SetOf(tile, v_water, false);
            Game_SetOf(tile, v_wall_tile, kNoone);
            Game_SetOf(tile, v_tilled, false);
        }
}

// The instance is entered in the tile before its place method runs, so that method finds the link.
// An object already in the tile is not destroyed, only replaced in the field, so clear the tile
// first.
CValue CProbeArea::Place(VVObjectBase* self, int32_t i, int32_t j, int32_t object) const {
    const CValue tile = Tile(self, i, j);
    const CValue instance = Game_Call(self, f_instance_create_layer, Game_GetOf(tile, v_pixel_x),
                                      Game_GetOf(tile, v_pixel_y), "Instances", object);
    Game_SetOf(tile, v_object, instance);
    Game_CallMethodOf(self, instance, v_place);
    return instance;
}

// Phase 0 starts a new game and becomes 1, so the game starts once; later calls only tend the
// camera and the window manager. After false the probe has ended and the caller must stop.
bool ProbeObjects_Start(VVObjectBase* self, int32_t* phase) {
    if (*phase == 0) {
        Game_Script(lfc_Script_scr_new_game, self);
        *phase = 1;
    }
    FollowPlayer(self);
    StandInWindows(self);
    // Call 4000 still passes; call 4001 reports the phase and ends the probe.
    if (++g_steps > kPatience) {
        Probe_Print("no_world", *phase);
        Probe_End(self);
        return false;
    }
    return true;
}

// Can be asked again each step until the tiles around the player exist. The player is moved to the
// middle of its tile before the neighbours are checked, so it may have moved even when the answer
// is false.
bool ProbeObjects_AreaReady(VVObjectBase* self, CProbeArea* area) {
    if (ProbeObjects_WorldBusy() || !ProbeObjects_Exists(self, kObjChunkLoader)) return false;
    const CValue here = ProbeObjects_TileAt(self, Game_GetOf(kObjPlayer, v_x).Real(),
                                            Game_GetOf(kObjPlayer, v_y).Real());
    if (ProbeObjects_IsNoone(here)) return false;
    // Corner plus half a tile: a tile at 3968 gives 3968 + 32 = 4000.
    area->cx = Game_GetOf(here, v_pixel_x).Real() + kTile / 2;
    area->cy = Game_GetOf(here, v_pixel_y).Real() + kTile / 2;
    Game_SetOf(kObjPlayer, v_x, area->cx);
    Game_SetOf(kObjPlayer, v_y, area->cy);
    for (int32_t i = -4; i <= 4; ++i)
        for (int32_t j = -4; j <= 4; ++j)
            if (ProbeObjects_IsNoone(area->Tile(self, i, j))) return false;
    return true;
}

bool ProbeObjects_WorldBusy() {
    return Game_GetGlobal(v_loading).Bool() || Game_GetGlobal(v_generating).Bool();
}

bool ProbeObjects_Exists(VVObjectBase* self, const CValue& instance) {
    return Game_Call(self, f_instance_exists, instance).Bool();
}

// The kind is tested first so that an object value is not compared with a number.
bool ProbeObjects_IsNoone(const CValue& value) {
    return value.Kind() != VALUE_OBJECT && value == CValue(kNoone);
}

CValue ProbeObjects_TileAt(VVObjectBase* self, double x, double y) {
    return Game_CallMethodOf(self, kObjChunkLoader, v_get_tile_at, x, y);
}

// Performs the instance's normal Step event count times in a row, within the current game step.
// Only that event runs, so alarms and other instances do not advance.
void ProbeObjects_Steps(const CValue& instance, int32_t count) {
    VVObjectBase* target = Instance_FindById(instance.Int());
    for (int32_t i = 0; i < count; ++i)
        Game_Call(target, f_event_perform, kEventStep, 0);
}

// Stream output drops trailing zeros and keeps six significant digits: 3.0 gives "3" and 1234567
// gives "1.23457e+06".
std::string ProbeObjects_Number(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// Lists occupied slots column by column: 5 of item 12 in column 0, row 1 gives "0,1=12:5;". Empty
// slots are skipped, and filler stacks are left out of the text but counted when fillers is not
// null.
std::string ProbeObjects_InventoryText(const CValue& owner, int32_t filler, int32_t* fillers) {
    const int32_t columns = Game_GetOf(owner, v_inv_columns).Int();
    const int32_t rows = Game_GetOf(owner, v_inv_rows).Int();
    const CValue grid = Game_GetOf(owner, v_inventory);
    std::string text;
    if (fillers) *fillers = 0;
    for (int32_t c = 0; c < columns; ++c)
        for (int32_t r = 0; r < rows; ++r) {
            const CValue stack = grid[c][r];
            const CValue item = Game_GetOf(stack, v_item_asset);
            if (ProbeObjects_IsNoone(item)) continue;
            if (item == CValue(filler)) {
                if (fillers) ++*fillers;
                continue;
            }
            text += std::to_string(c) + "," + std::to_string(r) + "=" +
                    ProbeObjects_Number(item.Real()) + ":" +
                    ProbeObjects_Number(Game_GetOf(stack, v_amount).Real()) + ";";
        }
    return text;
}

CValue ProbeObjects_Stack(VVObjectBase* self, int32_t item, double amount) {
    return Game_Script(lfc_Script_scr_create_itemstack, self, item, amount);
}

void ProbeObjects_SetSlot(VVObjectBase* self, const CValue& owner, int32_t column, int32_t row,
                          const CValue& stack) {
    Game_Call(self, f_array_set, Game_GetOf(owner, v_inventory)[column], row, stack);
}

// The layout is a list such as "*=7:1;2,0=12:30": 30 of item 12 in column 2, row 0, and 1 of item
// 7 in all other slots. Without a * part the other slots are emptied. A slot named twice keeps the
// last stack, and one outside the grid is ignored. Each part needs its "=" and ":".
void ProbeObjects_SetInventory(VVObjectBase* self, const std::string& layout) {
    const CValue player = kObjPlayer;
    const int32_t columns = Game_GetOf(player, v_inv_columns).Int();
    const int32_t rows = Game_GetOf(player, v_inv_rows).Int();
    std::pair<int32_t, double> fill{kNoone, 0};
    std::map<std::pair<int32_t, int32_t>, std::pair<int32_t, double>> named;
    std::istringstream in(layout);
    for (std::string part; std::getline(in, part, ';');) {
        if (part.empty()) continue;
        const size_t eq = part.find('=');
        const size_t colon = part.find(':');
        const std::pair<int32_t, double> stack{std::stoi(part.substr(eq + 1, colon - eq - 1)),
                                               std::stod(part.substr(colon + 1))};
        if (part[0] == '*') {
            fill = stack;
            continue;
        }
        const size_t comma = part.find(',');
        // The row text may run on past the "=", since stoi stops there: "0=1" reads as 0.
        named[{std::stoi(part.substr(0, comma)), std::stoi(part.substr(comma + 1, eq))}] = stack;
    }
    for (int32_t c = 0; c < columns; ++c)
        for (int32_t r = 0; r < rows; ++r) {
            const auto it = named.find({c, r});
            const auto [item, amount] = it != named.end() ? it->second : fill;
            ProbeObjects_SetSlot(self, player, c, r,
                                 ProbeObjects_Stack(self, item, item == kNoone ? 0 : amount));
        }
}

void ProbeObjects_DestroyAll(VVObjectBase* self, int32_t object) {
    // Collected first, because destroying during the search would shift the indexes that
    // instance_find counts by.
    std::vector<CValue> all;
    const int32_t n = Game_Call(self, f_instance_number, object).Int();
    for (int32_t i = 0; i < n; ++i)
        all.push_back(Game_Call(self, f_instance_find, object, i));
    for (const CValue& instance : all)
        Game_Call(self, f_instance_destroy, instance);
}

// Positions are relative to x, y: 3 of item 12 lying 16 right and 8 above gives "12:3@16,-8;".
// Entries follow the order of instance_find and are not sorted.
std::string ProbeObjects_DroppedText(VVObjectBase* self, double x, double y) {
    std::string text;
    const int32_t n = Game_Call(self, f_instance_number, kObjItem).Int();
    for (int32_t i = 0; i < n; ++i) {
        const CValue item = Game_Call(self, f_instance_find, kObjItem, i);
        const CValue stack = Game_GetOf(item, v_itemstack);
        text += ProbeObjects_Number(Game_GetOf(stack, v_item_asset).Real()) + ":" +
                ProbeObjects_Number(Game_GetOf(stack, v_amount).Real()) + "@" +
                ProbeObjects_Number(Game_GetOf(item, v_x).Real() - x) + "," +
                ProbeObjects_Number(Game_GetOf(item, v_y).Real() - y) + ";";
    }
    return text;
}

// Sums amounts per item, and the map sorts by item index, so neither split stacks nor instance
// order change the text: 12:3, 5:1 and 12:2 give "5:1;12:5;".
std::string ProbeObjects_DroppedCounts(VVObjectBase* self) {
    std::map<int32_t, double> counts;
    const int32_t n = Game_Call(self, f_instance_number, kObjItem).Int();
    for (int32_t i = 0; i < n; ++i) {
        const CValue stack = Game_GetOf(Game_Call(self, f_instance_find, kObjItem, i), v_itemstack);
        counts[Game_GetOf(stack, v_item_asset).Int()] += Game_GetOf(stack, v_amount).Real();
    }
    std::string text;
    for (const auto& [item, count] : counts)
        text += std::to_string(item) + ":" + ProbeObjects_Number(count) + ";";
    return text;
}

// The reference lets the caller clear the log between cases; nothing here does.
std::string& ProbeObjects_WindowCalls() {
    return g_windowCalls;
}
