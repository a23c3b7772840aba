// obj_gui_manager: the one owner of the in-game windows. Its Create, opening and closing, the
// openers of every window kind, the open delay and the cursor repair of its alarm. A window
// whose opening is refused by the delay is destroyed again, so no unlisted window is left, and
// the stack held on the pointer goes back into the inventory whenever the windows close.
#include "game/gui/gui_window.h"
#include "game/player/inventory.h"

// Windows are created, listed, selected and destroyed here. Each opener makes an instance and
// passes it through open_gui, which refuses it while gui_open_delay is not zero and otherwise
// appends it to open_guis and selects it. The list order is also the left-to-right order on
// screen, and selected_gui, sel_x and sel_y together form the cursor, so they change together when
// a window opens or the windows close. The Create event must run first, because the methods are
// reached by name through the bindings it makes.
GAME_VAR(selected_gui)
GAME_VAR(open_guis)
GAME_VAR(gui_open_delay)
GAME_VAR(using_controller)
GAME_VAR(sel_x)
GAME_VAR(sel_y)
GAME_VAR(start_x)
GAME_VAR(start_y)
GAME_VAR(column)
GAME_VAR(row)
GAME_VAR(inventory_object)
GAME_VAR(crafting_object)
GAME_VAR(change_state)
GAME_VAR(open_gui)
GAME_VAR(close_guis)
GAME_VAR(close_gui)
GAME_VAR(close_guis_except)
GAME_VAR(open_player_inventory)
GAME_VAR(open_player_crafting)
GAME_VAR(open_crafting_gui)
GAME_VAR(open_cooking_gui)
GAME_VAR(open_smelting_gui)
GAME_VAR(open_container_gui)
GAME_VAR(open_creative_gui)
GAME_VAR(open_pause_menu)
GAME_VAR(open_settings_menu)
GAME_VAR(open_talent_tree)
GAME_VAR(step_ui_movement)
GAME_VAR(get_mouse_gui)
GAME_VAR(get_mouse_button)
GAME_VAR(mouse_select_gui)
GAME_VAR(mouse_select_button)
GAME_VAR(draw_in_hand)
GAME_VAR(select_next_gui)
GAME_VAR(get_button_data)
GAME_VAR(is_valid_button)
GAME_VAR(get_nearest_valid_button)
GAME_FUNCTION(instance_create_layer)
GAME_FUNCTION(instance_destroy)
GAME_FUNCTION(array_push)
GAME_FUNCTION(array_contains)
GAME_FUNCTION_NAMED(f_new_array, "@@NewLFCArray@@")

namespace {

constexpr int32_t kDefaultDelay = 5;
// Object indices given to instance_create_layer; they have to match the game's object order.
constexpr int32_t kObjCooking = 43;
constexpr int32_t kObjCrafting = 44;
constexpr int32_t kObjCreative = 45;
constexpr int32_t kObjInventory = 46;
constexpr int32_t kObjPauseMenu = 48;
constexpr int32_t kObjPlayerCrafting = 49;
constexpr int32_t kObjPlayerInventory = 50;
constexpr int32_t kObjSettings = 51;
constexpr int32_t kObjSmelting = 52;
constexpr int32_t kObjTalentTree = 53;
constexpr int32_t kTalentTrees = 3;

// The position 0, 0 has no effect on the layout, since the manager's draw sets every listed
// window's centre each time. The new instance's Create event has finished when this returns, so
// open_gui can read the start cell it set.
CValue Create(VVObjectBase* self, int32_t object) {
    return Game_Call(self, f_instance_create_layer, 0, 0, "Instances", object);
}

// Opens the window; a refused window is destroyed. True when it was listed.
bool Open(VVObjectBase* self, const CValue& window) {
    // open_gui returns nothing, so acceptance is read from the list: a window missing from it
    // after the call was refused.
    Gui_Self(self, v_open_gui, window);
    if (Game_Call(self, f_array_contains, Game_Get(self, v_open_guis), window).Bool()) return true;
    Game_Call(self, f_instance_destroy, window);
    return false;
}

// Opens a window tied to a subject, with the player inventory beside it. The link is written
// before the window is listed, so no listed window lacks its subject. The inventory is opened
// second, which places it to the right and leaves it selected. If the first window is refused, the
// inventory is not tried.
void OpenWith(VVObjectBase* self, int32_t object, const NameRef& link, const CValue& subject) {
    const CValue window = Create(self, object);
    Game_SetOf(window, link, subject);
    if (Open(self, window)) Gui_Self(self, v_open_player_inventory);
}

// The cell is reset along with the window, so no position from a closed grid carries over.
void ClearCursor(VVObjectBase* self) {
    Game_Set(self, v_selected_gui, kGuiNoone);
    Game_Set(self, v_sel_x, 0);
    Game_Set(self, v_sel_y, 0);
}

// Expects a local named self where it is used, and a GAME_VAR of the same name as the method.
#define MANAGER_BIND(name)                                                                         \
    Game_BindMethod(self, v_##name, GAME_METHOD_SYMBOL(obj_gui_manager, name))

} // namespace

// Leaves the player's state alone, so that the step can also call it for a player who has already
// left IN_MENU; close_guis sets IDLE itself. The delay is stored as given, without a default.
void GuiManager_CloseWindows(VVObjectBase* self, const CValue& delay) {
    const CValue open = Game_Get(self, v_open_guis);
    for (int32_t i = 0; i < open.Length(); ++i)
        Game_Call(self, f_instance_destroy, open[i]);
    Game_Set(self, v_open_guis, Game_Call(self, f_new_array));
    ClearCursor(self);
    Game_Set(self, v_gui_open_delay, delay);
    Inventory_StowHand(self);
}

GAME_EVENT(obj_gui_manager, Create_0) {
    Game_Set(self, v_selected_gui, kGuiNoone);
    Game_Set(self, v_open_guis, Game_Call(self, f_new_array));
    // The step lowers this by one each time, so openers are refused until five steps have passed.
    Game_Set(self, v_gui_open_delay, kDefaultDelay);
    Game_Set(self, v_using_controller, false);
    Game_Set(self, v_sel_x, 0);
    Game_Set(self, v_sel_y, 0);
    MANAGER_BIND(open_gui);
    MANAGER_BIND(close_guis);
    MANAGER_BIND(close_gui);
    MANAGER_BIND(close_guis_except);
    MANAGER_BIND(open_player_inventory);
    MANAGER_BIND(open_player_crafting);
    MANAGER_BIND(open_crafting_gui);
    MANAGER_BIND(open_cooking_gui);
    MANAGER_BIND(open_smelting_gui);
    MANAGER_BIND(open_container_gui);
    MANAGER_BIND(open_creative_gui);
    MANAGER_BIND(open_pause_menu);
    MANAGER_BIND(open_settings_menu);
    MANAGER_BIND(open_talent_tree);
    // From here on the bound methods belong to the manager's input and draw code, which also calls
    // them by name.
    MANAGER_BIND(step_ui_movement);
    MANAGER_BIND(get_mouse_gui);
    MANAGER_BIND(get_mouse_button);
    MANAGER_BIND(mouse_select_gui);
    MANAGER_BIND(mouse_select_button);
    MANAGER_BIND(draw_in_hand);
    MANAGER_BIND(select_next_gui);
}

GAME_METHOD(obj_gui_manager, open_gui) {
    VVObjectBase* self = call.self;
    // The test comes before any change, so a refused window leaves the player's state, the list
    // and the cursor untouched.
    if (Game_Get(self, v_gui_open_delay) != CValue(0)) return CValue();
    const CValue window = call.Arg(0);
    Gui_Call(self, kGuiPlayer, v_change_state, "IN_MENU");
    Game_Call(self, f_array_push, Game_Get(self, v_open_guis), window);
    Game_Set(self, v_selected_gui, window);
    // The cursor starts on the cell the window itself names, so start_x and start_y must be set
    // before it is opened.
    Game_Set(self, v_sel_x, Game_GetOf(window, v_start_x));
    Game_Set(self, v_sel_y, Game_GetOf(window, v_start_y));
    return CValue();
}

GAME_METHOD(obj_gui_manager, close_guis) {
    VVObjectBase* self = call.self;
    CValue delay = call.Arg(0);
    // Only a missing argument gets the default; an explicit 0 lets the next window open at once.
    if (delay.IsUndefined()) delay = kDefaultDelay;
    Gui_Call(self, kGuiPlayer, v_change_state, "IDLE");
    GuiManager_CloseWindows(self, delay);
    return CValue();
}

// Rebuilds the list without the given window, keeping the order of the rest. A window that is not
// listed is not destroyed. Unlike close_guis, this changes neither the open delay nor the player's
// state.
GAME_METHOD(obj_gui_manager, close_gui) {
    VVObjectBase* self = call.self;
    const CValue window = call.Arg(0);
    const CValue open = Game_Get(self, v_open_guis);
    const CValue kept = Game_Call(self, f_new_array);
    for (int32_t i = 0; i < open.Length(); ++i) {
        if (open[i] != window) {
            Game_Call(self, f_array_push, kept, open[i]);
            continue;
        }
        Game_Call(self, f_instance_destroy, open[i]);
        // The cursor is cleared only if it was in the closed window; otherwise it keeps its place.
        if (Game_Get(self, v_selected_gui) == open[i]) ClearCursor(self);
    }
    Game_Set(self, v_open_guis, kept);
    return CValue();
}

GAME_METHOD(obj_gui_manager, close_guis_except) {
    VVObjectBase* self = call.self;
    // Looping over this array while closing is sound because close_gui stores a new array and
    // never edits the old one, so no index shifts.
    const CValue open = Game_Get(self, v_open_guis);
    for (int32_t i = 0; i < open.Length(); ++i)
        if (open[i] != call.Arg(0)) Gui_Self(self, v_close_gui, open[i]);
    return CValue();
}

GAME_METHOD(obj_gui_manager, open_player_inventory) {
    VVObjectBase* self = call.self;
    const CValue window = Create(self, kObjPlayerInventory);
    Game_SetOf(window, v_inventory_object, kGuiPlayer);
    Open(self, window);
    return CValue();
}

// The new window goes before the player inventory, which was open alone.
GAME_METHOD(obj_gui_manager, open_player_crafting) {
    VVObjectBase* self = call.self;
    // When the window is refused the list must stay as it is, because the swap below reads two
    // entries.
    if (!Open(self, Create(self, kObjPlayerCrafting))) return CValue();
    const CValue open = Game_Get(self, v_open_guis);
    // Turns [inventory, crafting] into [crafting, inventory], which draws crafting on the left.
    // Exactly one window must have been listed before, as the new list holds just these two.
    // Crafting stays selected.
    Game_Set(self, v_open_guis, Game_Call(self, f_new_array, open[1], open[0]));
    return CValue();
}

GAME_METHOD(obj_gui_manager, open_crafting_gui) {
    OpenWith(call.self, kObjCrafting, v_crafting_object, call.Arg(0));
    return CValue();
}

GAME_METHOD(obj_gui_manager, open_cooking_gui) {
    OpenWith(call.self, kObjCooking, v_crafting_object, call.Arg(0));
    return CValue();
}

GAME_METHOD(obj_gui_manager, open_smelting_gui) {
    OpenWith(call.self, kObjSmelting, v_crafting_object, call.Arg(0));
    return CValue();
}

// The subject goes into inventory_object here, not crafting_object as for the three stations
// above.
GAME_METHOD(obj_gui_manager, open_container_gui) {
    OpenWith(call.self, kObjInventory, v_inventory_object, call.Arg(0));
    return CValue();
}

GAME_METHOD(obj_gui_manager, open_creative_gui) {
    // No subject is passed in, because the creative window points inventory_object at itself in
    // its own Create.
    VVObjectBase* self = call.self;
    if (Open(self, Create(self, kObjCreative))) Gui_Self(self, v_open_player_inventory);
    return CValue();
}

GAME_METHOD(obj_gui_manager, open_pause_menu) {
    Open(call.self, Create(call.self, kObjPauseMenu));
    return CValue();
}

GAME_METHOD(obj_gui_manager, open_settings_menu) {
    Open(call.self, Create(call.self, kObjSettings));
    return CValue();
}

GAME_METHOD(obj_gui_manager, open_talent_tree) {
    // Each window goes through the delay test on its own. Opening does not change the delay, so
    // all three are accepted or all three refused, and the last one ends up selected.
    for (int32_t i = 0; i < kTalentTrees; ++i)
        Open(call.self, Create(call.self, kObjTalentTree));
    return CValue();
}

GAME_EVENT(obj_gui_manager, Alarm_0) {
    const CValue window = Game_Get(self, v_selected_gui);
    const CValue button =
        Gui_Call(self, window, v_get_button_data, Game_Get(self, v_sel_x), Game_Get(self, v_sel_y));
    // A cursor already on a valid cell is left where it is; otherwise column and row are both
    // taken from the nearest valid one.
    if (Gui_Call(self, window, v_is_valid_button, button).Bool()) return;
    const CValue nearest = Gui_Call(self, window, v_get_nearest_valid_button, button, 1, 0);
    Game_Set(self, v_sel_x, Game_GetOf(nearest, v_column));
    Game_Set(self, v_sel_y, Game_GetOf(nearest, v_row));
}
