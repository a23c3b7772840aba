/*
 * Opens game windows through the window manager and presses their buttons for probes that drive
 * the menus. An open call first lends the manager its open and close methods if it has none, then
 * calls the chosen opener and looks the window up by object index. Windows made by the lent
 * openers get their button methods at once. A press sets the window's centre, runs its gui_vars,
 * fetches the button of the cell and passes it on with the input code. No state is kept here; it
 * all lives on the game's instances.
 */
#include "tests/game/probe_menus_windows.h"

#include <cstring>

#include "game/link/game_script.h"
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_id_map.h"

GAME_VAR(open_pause_menu)
GAME_VAR(gui_open_delay)
GAME_VAR(open_settings_menu)
GAME_VAR(close_guis)
GAME_VAR(close_gui)
GAME_VAR(add_button_data)
GAME_VAR(click_sound)
GAME_VAR(is_valid_button)
GAME_VAR(valid_buttons)
GAME_VAR(center_x)
GAME_VAR(center_y)
GAME_VAR(gui_vars)
GAME_VAR(get_button_data)
GAME_VAR(button_clicked)
GAME_VAR(column)
GAME_VAR(row)
GAME_VAR(mouseover)
GAME_VAR(selected)
GAME_FUNCTION(is_method)
GAME_FUNCTION(variable_instance_exists)
GAME_FUNCTION(instance_create_layer)
GAME_FUNCTION(instance_destroy)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(instance_find)
GAME_FUNCTION(array_contains)

namespace {

constexpr int32_t kNoone = -4;
constexpr int32_t kObjGuiManager = 47;
constexpr int32_t kObjGuiPauseMenu = 48;
constexpr int32_t kObjGuiSettings = 51;
constexpr int32_t kObjGui = 54;
constexpr double kGuiCentreX = 960;
constexpr double kGuiCentreY = 540;

// The existence test comes first: && stops there for a variable the instance lacks, so the value
// is read only when there is one.
bool IsMethod(VVObjectBase* self, const CValue& instance, const NameRef& variable) {
    return Game_Call(self, f_variable_instance_exists, instance, variable.name).Bool() &&
           Game_Call(self, f_is_method, Game_GetOf(instance, variable)).Bool();
}

RValue* Nothing(VVObjectBase*, VVObjectBase*, RValue* result, int32_t, RValue**) {
    return result;
}

RValue* AddButtonData(VVObjectBase*, VVObjectBase*, RValue* result, int32_t argc, RValue** argv) {
    if (argc < 3) return result;
    const CValue button(argv[0]);
    Game_SetOf(button, v_mouseover, false);
    Game_SetOf(button, v_selected, false);
    Game_SetOf(button, v_column, CValue(argv[1]));
    Game_SetOf(button, v_row, CValue(argv[2]));
    return result;
}

// The grid is indexed by row, and each entry lists the valid columns: row 2, column 1 passes when
// valid_buttons[2] contains 1.
GAME_ENTRY_SCRIPT(MenusProbe_IsValidButton, "is_valid_button") {
    const CValue button = call.Arg(0);
    const CValue columns = Game_Get(call.self, v_valid_buttons)[Game_GetOf(button, v_row).Int()];
    return Game_Call(call.self, f_array_contains, columns, Game_GetOf(button, v_column));
}

CValue OpenStub(VVObjectBase* self, int32_t object) {
    const CValue window = Game_Call(self, f_instance_create_layer, 0, 0, "Instances", object);
    // Creation has already run the window's Create event, so methods set there are found and kept.
    MenusProbe_LendBase(self, window);
    return window;
}

RValue* OpenPause(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t, RValue**) {
    OpenStub(self, kObjGuiPauseMenu);
    return result;
}

RValue* OpenSettings(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t, RValue**) {
    OpenStub(self, kObjGuiSettings);
    return result;
}

RValue* CloseAll(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t, RValue**) {
    Game_Call(self, f_instance_destroy, kObjGui);
    return result;
}

RValue* CloseOne(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc, RValue** argv) {
    if (argc > 0) Game_Call(self, f_instance_destroy, CValue(argv[0]));
    return result;
}

// The manager keeps its own methods when it has them.
void LendManager(VVObjectBase* self) {
    const CValue manager = Game_Call(self, f_instance_find, kObjGuiManager, 0);
    // This one method decides for all four, so a second open finds the lent set and leaves it
    // alone.
    if (IsMethod(self, manager, v_open_pause_menu)) return;
    Game_SetOf(manager, v_open_pause_menu, Game_MakeMethod(OpenPause, self));
    Game_SetOf(manager, v_open_settings_menu, Game_MakeMethod(OpenSettings, self));
    Game_SetOf(manager, v_close_guis, Game_MakeMethod(CloseAll, self));
    Game_SetOf(manager, v_close_gui, Game_MakeMethod(CloseOne, self));
}

} // namespace

void MenusProbe_LendBase(VVObjectBase* self, const CValue& window) {
    if (IsMethod(self, window, v_add_button_data)) return;
    Game_SetOf(window, v_add_button_data, Game_MakeMethod(AddButtonData, self));
    Game_SetOf(window, v_click_sound, Game_MakeMethod(Nothing, self));
    // Bound to the window, unlike the two above, because the script reads valid_buttons from its
    // self.
    Game_SetOf(window, v_is_valid_button,
               Game_MakeMethod(MenusProbe_IsValidButton, Instance_FindById(window.Int())));
}

bool MenusProbe_ManagerReady(VVObjectBase* self) {
    const CValue manager = Game_Call(self, f_instance_find, kObjGuiManager, 0);
    // With no manager the find gives noone, and the existence test keeps the delay from being
    // read.
    return Game_Call(self, f_instance_exists, manager).Bool() &&
           Game_GetOf(manager, v_gui_open_delay) == CValue(0);
}

CValue MenusProbe_Window(VVObjectBase* self, int32_t object) {
    if (!Game_Call(self, f_instance_exists, object).Bool()) return kNoone;
    return Game_Call(self, f_instance_find, object, 0);
}

CValue MenusProbe_Open(VVObjectBase* self, const char* opener, int32_t object) {
    LendManager(self);
    // Any opener name but open_settings_menu opens the pause menu.
    Game_CallMethodOf(self, kObjGuiManager,
                      std::strcmp(opener, "open_settings_menu") == 0 ? v_open_settings_menu
                                                                     : v_open_pause_menu);
    return MenusProbe_Window(self, object);
}

void MenusProbe_Press(VVObjectBase* self, const CValue& window, int32_t column, int32_t row,
                      int32_t input) {
    // The centre goes in before gui_vars runs, and the button is fetched after it, so both calls
    // see these coordinates.
    Game_SetOf(window, v_center_x, kGuiCentreX);
    Game_SetOf(window, v_center_y, kGuiCentreY);
    Game_CallMethodOf(self, window, v_gui_vars);
    const CValue button = Game_CallMethodOf(self, window, v_get_button_data, column, row);
    Game_CallMethodOf(self, window, v_button_clicked, button, input);
}
