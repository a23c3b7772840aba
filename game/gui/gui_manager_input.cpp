// The manager's step: the open delay, then, while the player is in its menu state, the
// keyboard cursor, mouse presses and holds, the confirm and attack keys and the close keys.
// Whatever needs a selected window is skipped in a step after the windows closed, and a
// window opened in this step is not clicked before its first layout. Windows still open when
// the player has left the menu state (it died) are closed, so that nothing waits behind them
// once it respawns.
#include "game/gui/gui_window.h"

GAME_VAR(selected_gui)
GAME_VAR(open_guis)
GAME_VAR(gui_open_delay)
GAME_VAR(using_controller)
GAME_VAR(sel_x)
GAME_VAR(sel_y)
GAME_VAR(state)
GAME_VAR(menu_action_delay)
GAME_VAR(inv_dimensions)
GAME_VAR(column)
GAME_VAR(row)
GAME_VAR(mouseover)
GAME_VAR(close_guis)
GAME_VAR(step_ui_movement)
GAME_VAR(select_next_gui)
GAME_VAR(get_mouse_gui)
GAME_VAR(get_mouse_button)
GAME_VAR(mouse_select_gui)
GAME_VAR(mouse_select_button)
GAME_VAR(get_button_data)
GAME_VAR(get_buttons)
GAME_VAR(is_valid_button)
GAME_VAR(is_gui_mouseover)
GAME_VAR(activate_button)
GAME_VAR(button_clicked)
GAME_VAR(get_nearest_valid_button_in_direction)
GAME_VAR(get_nearest_valid_button_in_row)
GAME_FUNCTION(mouse_check_button)
GAME_FUNCTION(mouse_check_button_pressed)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(variable_instance_exists)
GAME_FUNCTION(round)

namespace {

constexpr int32_t kActionUp = 0;
constexpr int32_t kActionDown = 1;
constexpr int32_t kActionLeft = 2;
constexpr int32_t kActionRight = 3;
constexpr int32_t kActionInventory = 6;
constexpr int32_t kActionAttack = 7;
constexpr int32_t kActionConfirm = 8;
constexpr int32_t kActionBack = 9;
constexpr int32_t kMenuActionDelay = 5;
constexpr int32_t kCloseDelay = 5;

bool Pressed(VVObjectBase* self, int32_t action) {
    return Game_Script(lfc_Script_scr_check_action_pressed, self, action).Bool();
}

CValue Selected(VVObjectBase* self) {
    return Game_Get(self, v_selected_gui);
}

// The selected window exists and has been laid out at least once.
bool SelectedReady(VVObjectBase* self) {
    const CValue window = Selected(self);
    if (window == CValue(kGuiNoone) || !Game_Call(self, f_instance_exists, window).Bool())
        return false;
    return Game_Call(self, f_variable_instance_exists, window, "width").Bool();
}

int32_t ColumnCount(const CValue& window) {
    return Game_GetOf(window, v_inv_dimensions).Length();
}

int32_t LastRow(const CValue& window, int32_t column) {
    return Game_GetOf(window, v_inv_dimensions)[column].Int() - 1;
}

void MouseButton(VVObjectBase* self, int32_t button, int32_t pressedInput) {
    int32_t input = -1;
    if (Game_Call(self, f_mouse_check_button_pressed, button).Bool())
        input = pressedInput;
    else if (Game_Call(self, f_mouse_check_button, button).Bool())
        input = pressedInput + 1;
    if (input < 0) return;
    Gui_Self(self, v_mouse_select_gui);
    if (SelectedReady(self)) Gui_Self(self, v_mouse_select_button, input);
}

// The cursor cell is clicked only while it lies in the selected window's grid: a mouse press
// over another window keeps the cursor's column and row, which that window may not have.
void Activate(VVObjectBase* self, int32_t input) {
    if (!SelectedReady(self)) return;
    const CValue window = Selected(self);
    const int32_t column = Game_Get(self, v_sel_x).Int();
    const int32_t row = Game_Get(self, v_sel_y).Int();
    if (column < 0 || column >= ColumnCount(window) || row < 0 || row > LastRow(window, column))
        return;
    Gui_Call(self, window, v_activate_button, column, row, input);
}

// Keeps the row's relative height when the cursor changes column.
double ScaleRow(double row, int32_t oldLast, int32_t newLast, VVObjectBase* self) {
    if (oldLast == 0) return row < 0 && newLast > 0 ? newLast : 0;
    return Game_Call(self, f_round, row * (double(newLast) / oldLast)).Real();
}

} // namespace

GAME_EVENT(obj_gui_manager, Step_0) {
    Game_Set(self, v_gui_open_delay,
             Game_Script(lfc_Script_scr_approach, self, Game_Get(self, v_gui_open_delay), 0, 1));
    if (Game_GetOf(kGuiPlayer, v_state) != CValue("IN_MENU")) {
        if (Game_Get(self, v_open_guis).Length() > 0) GuiManager_CloseWindows(self, kCloseDelay);
        return;
    }
    Game_SetOf(kGuiPlayer, v_menu_action_delay, kMenuActionDelay);
    Gui_Self(self, v_step_ui_movement);
    MouseButton(self, 1, 0);
    MouseButton(self, 2, 2);
    if (Pressed(self, kActionConfirm)) Activate(self, 4);
    if (Pressed(self, kActionAttack)) Activate(self, 2);
    if (Pressed(self, kActionBack) || Pressed(self, kActionInventory))
        Gui_Call(self, kGuiManager, v_close_guis);
}

GAME_METHOD(obj_gui_manager, step_ui_movement) {
    VVObjectBase* self = call.self;
    if (!SelectedReady(self)) return CValue();
    const int32_t oldColumn = Game_Get(self, v_sel_x).Int();
    const int32_t oldRow = Game_Get(self, v_sel_y).Int();
    const int32_t dx = int32_t(Pressed(self, kActionRight)) - int32_t(Pressed(self, kActionLeft));
    const int32_t dy = int32_t(Pressed(self, kActionDown)) - int32_t(Pressed(self, kActionUp));
    if ((dx != 0 || dy != 0) && !Game_Get(self, v_using_controller).Bool()) {
        Game_Set(self, v_using_controller, true);
        return CValue();
    }
    if (dx == 0 && dy == 0) return CValue();
    const CValue first = Selected(self);
    const int32_t columns = ColumnCount(first);
    const int32_t oldLast = oldColumn >= 0 && oldColumn < columns ? LastRow(first, oldColumn) : 0;
    int32_t column = oldColumn + dx;
    double row = oldRow + dy;
    if (column > columns - 1) {
        column = 0;
        Gui_Self(self, v_select_next_gui, dx);
    } else if (column < 0) {
        Gui_Self(self, v_select_next_gui, dx);
        column = ColumnCount(Selected(self)) - 1;
    }
    CValue window = Selected(self);
    // A cursor that a mouse press left outside this window's grid stays inside it.
    if (column > ColumnCount(window) - 1) column = ColumnCount(window) - 1;
    if (dx != 0) row = ScaleRow(row, oldLast, LastRow(window, column), self);
    const int32_t last = LastRow(window, column);
    if (row > last)
        row = 0;
    else if (row < 0)
        row = last;
    Game_Set(self, v_sel_x, column);
    Game_Set(self, v_sel_y, row);
    const CValue cell = Gui_Call(self, window, v_get_button_data, column, row);
    if (Gui_Call(self, window, v_is_valid_button, cell).Bool()) return CValue();
    CValue nearest;
    if (dx != 0) {
        nearest =
            Gui_Call(self, window, v_get_nearest_valid_button_in_direction, oldColumn, oldRow, dx);
        if (nearest == CValue(kGuiNoone)) {
            Gui_Self(self, v_select_next_gui, dx);
            window = Selected(self);
            nearest = Gui_Call(self, window, v_get_nearest_valid_button_in_row, dx > 0 ? -1 : 999,
                               Game_Get(self, v_sel_y));
            if (nearest != CValue(kGuiNoone))
                Game_Set(self, v_sel_x, Game_GetOf(nearest, v_column));
            return CValue();
        }
    } else {
        nearest = Gui_Call(self, window, v_get_nearest_valid_button_in_row, column, row);
    }
    if (nearest == CValue(kGuiNoone)) return CValue();
    Game_Set(self, v_sel_x, Game_GetOf(nearest, v_column));
    Game_Set(self, v_sel_y, Game_GetOf(nearest, v_row));
    return CValue();
}

GAME_METHOD(obj_gui_manager, select_next_gui) {
    VVObjectBase* self = call.self;
    const CValue open = Game_Get(self, v_open_guis);
    const int32_t last = open.Length() - 1;
    int32_t index = 0;
    for (int32_t i = 0; i <= last; ++i)
        if (open[i] == Selected(self)) index = i;
    index += call.Arg(0).Int();
    if (index > last) index = 0;
    if (index < 0) index = last;
    if (last >= 0) Game_Set(self, v_selected_gui, open[index]);
    return CValue();
}

GAME_METHOD(obj_gui_manager, get_mouse_gui) {
    VVObjectBase* self = call.self;
    const CValue open = Game_Get(self, v_open_guis);
    for (int32_t i = 0; i < open.Length(); ++i)
        if (Gui_Call(self, open[i], v_is_gui_mouseover).Bool()) return open[i];
    return kGuiNoone;
}

GAME_METHOD(obj_gui_manager, get_mouse_button) {
    VVObjectBase* self = call.self;
    const CValue buttons = Gui_Call(self, Selected(self), v_get_buttons);
    for (int32_t i = 0; i < buttons.Length(); ++i)
        if (Game_GetOf(buttons[i], v_mouseover).Bool()) return buttons[i];
    return kGuiNoone;
}

GAME_METHOD(obj_gui_manager, mouse_select_gui) {
    VVObjectBase* self = call.self;
    Game_Set(self, v_using_controller, false);
    const CValue window = Gui_Self(self, v_get_mouse_gui);
    if (window != CValue(kGuiNoone)) Game_Set(self, v_selected_gui, window);
    return CValue();
}

// The window handles the click before the cursor moves onto the button.
GAME_METHOD(obj_gui_manager, mouse_select_button) {
    VVObjectBase* self = call.self;
    const CValue button = Gui_Self(self, v_get_mouse_button);
    if (button == CValue(kGuiNoone)) return CValue();
    Gui_Call(self, Selected(self), v_button_clicked, button, call.Arg(0));
    Game_Set(self, v_sel_x, Game_GetOf(button, v_column));
    Game_Set(self, v_sel_y, Game_GetOf(button, v_row));
    return CValue();
}
