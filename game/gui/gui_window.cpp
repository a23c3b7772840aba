// obj_gui, the window base: the grid and placement fields, the default 64-pixel layout, the
// pointer tests, the validity test and the nearest-button searches, activation, the click
// sound, the item-name label and the debug overlay. Methods reach each other through the
// instance's variables, so a window's replacement is the one the base uses.
#include "game/gui/gui_window.h"

// A window here is a grid whose shape sits in inv_dimensions and whose buttons are built on demand
// rather than stored. gui_vars turns the centre and the grid into a size and edges,
// get_button_data turns a column and row into a button struct, and add_button_data stamps that
// struct with its hover state, selection and cell. The searches, activation and the debug drawing
// all work from such fresh structs. gui_vars has to run before buttons are asked for, because
// get_button_data reads width and height. The cursor cell and the selected window live on the
// kGuiManager object.
GAME_BUILTIN_VAR(id)
GAME_VAR(center_x)
GAME_VAR(center_y)
GAME_VAR(inv_dimensions)
GAME_VAR(valid_buttons)
GAME_VAR(start_x)
GAME_VAR(start_y)
GAME_VAR(width)
GAME_VAR(height)
GAME_VAR(left)
GAME_VAR(right)
GAME_VAR(top)
GAME_VAR(bottom)
GAME_VAR(x_pos)
GAME_VAR(y_pos)
GAME_VAR(mouseover)
GAME_VAR(selected)
GAME_VAR(column)
GAME_VAR(row)
GAME_VAR(selected_gui)
GAME_VAR(sel_x)
GAME_VAR(sel_y)
GAME_VAR(data)
GAME_VAR(name)
GAME_VAR(SFX_VOLUME)
GAME_VAR(VOLUME)
GAME_VAR(draw_gui)
GAME_VAR(draw_gui_end)
GAME_VAR(button_clicked)
GAME_VAR(get_button_data)
GAME_VAR(gui_vars)
GAME_VAR(get_buttons)
GAME_VAR(add_button_data)
GAME_VAR(is_mouseover)
GAME_VAR(is_gui_mouseover)
GAME_VAR(is_valid_button)
GAME_VAR(get_nearest_valid_button)
GAME_VAR(get_nearest_valid_button_in_direction)
GAME_VAR(get_nearest_valid_button_in_row)
GAME_VAR(activate_button)
GAME_VAR(click_sound)
GAME_VAR(draw_item_name)
GAME_VAR(draw_debug)
GAME_FUNCTION(event_inherited)
GAME_FUNCTION(array_contains)
GAME_FUNCTION(array_set)
GAME_FUNCTION(device_mouse_x_to_gui)
GAME_FUNCTION(device_mouse_y_to_gui)
GAME_FUNCTION(audio_play_sound)
GAME_FUNCTION(draw_set_colour)
GAME_FUNCTION(draw_rectangle)
GAME_FUNCTION(draw_set_font)
GAME_FUNCTION(draw_set_halign)
GAME_FUNCTION(draw_set_valign)
GAME_FUNCTION(draw_text)
GAME_FUNCTION_NAMED(f_new_array, "@@NewLFCArray@@")
GAME_FUNCTION_NAMED(f_new_object, "@@NewObject@@")

namespace {

constexpr int32_t kCell = 64;
constexpr int32_t kClickSound = 14;
// GameMaker colours are ordered blue, green, red from the high byte down, so 255 is pure red and
// 0xFF0000 is pure blue.
constexpr int32_t kRed = 255;
constexpr int32_t kBlue = 0xFF0000;
constexpr int32_t kWhite = 0xFFFFFF;

// The outer length of inv_dimensions is the column count; each entry is the number of rows in that
// column.
int32_t Columns(VVObjectBase* self) {
    return Game_Get(self, v_inv_dimensions).Length();
}

// Every call builds a new struct from the current layout, pointer and cursor, so two results for
// one cell are different structs. Compare buttons by column and row, not by reference.
CValue Button(VVObjectBase* self, const CValue& column, const CValue& row) {
    return Gui_Self(self, v_get_button_data, column, row);
}

bool Valid(VVObjectBase* self, const CValue& button) {
    return Gui_Self(self, v_is_valid_button, button).Bool();
}

// The sideways scan: while the column lies strictly between 0 and n, step and test.
CValue ScanSideways(VVObjectBase* self, double column, const CValue& row, double dx) {
    // The step comes before the test, so the starting column itself is not a candidate. From
    // column 2 with dx -1 the scan tests 1, then 0, and then stops. dx must not be zero, or an
    // invalid start would be tested forever.
    const int32_t n = Columns(self);
    while (column < n && column > 0) {
        column += dx;
        const CValue b = Button(self, column, row);
        if (Valid(self, b)) return b;
    }
    return kGuiNoone;
}

bool Inside(double v, const CValue& low, const CValue& high) {
    if (low.IsUndefined() || high.IsUndefined()) return false;
    return v >= low.Real() && v <= high.Real();
}

// One name selects both the variable and the obj_gui method stored in it; the macro expects a
// local called self.
#define GUI_BIND(name) Game_BindMethod(self, v_##name, GAME_METHOD_SYMBOL(obj_gui, name))

} // namespace

// The constructor runs on the new object and its return value is ignored, so whatever it should
// hold must be written through the constructor's self.
CValue Gui_NewStruct(VVObjectBase* self, ScriptFunction constructor, int32_t argc, CValue* args) {
    CValue made = Game_Call(self, f_new_object);
    Game_ScriptArgs(constructor, made.Raw()->pObj, argc, args);
    return made;
}

CValue Gui_NewButton(VVObjectBase* self, ScriptFunction constructor, double x, double y,
                     double left, double right, double top, double bottom) {
    CValue args[] = {x, y, left, right, top, bottom, CValue()};
    return Gui_NewStruct(self, constructor, 6, args);
}

void Gui_FillButton(const CScriptCall& call) {
    // This order has to match the argument list in Gui_NewButton: left, right, top, bottom. The
    // pointer test takes its edges in another order.
    const NameRef* fields[] = {&v_x_pos, &v_y_pos, &v_left, &v_right, &v_top, &v_bottom};
    for (int32_t i = 0; i < 6; ++i)
        Game_Set(call.self, *fields[i], call.Arg(i));
}

GAME_EVENT(obj_gui, Create_0) {
    Game_Call(self, f_event_inherited);
    Game_Set(self, v_center_x, 0);
    Game_Set(self, v_center_y, 0);
    // Two columns, the first with four rows and the second with two. Columns need not be equally
    // tall.
    Game_Set(self, v_inv_dimensions, Game_Call(self, f_new_array, 4, 2));
    // An empty list means no restriction: is_valid_button then accepts each button it is given.
    Game_Set(self, v_valid_buttons, Game_Call(self, f_new_array));
    Game_Set(self, v_start_x, 0);
    Game_Set(self, v_start_y, 0);
    GUI_BIND(draw_gui);
    GUI_BIND(draw_gui_end);
    GUI_BIND(button_clicked);
    GUI_BIND(get_button_data);
    GUI_BIND(gui_vars);
    GUI_BIND(get_buttons);
    GUI_BIND(add_button_data);
    GUI_BIND(is_mouseover);
    GUI_BIND(is_gui_mouseover);
    GUI_BIND(is_valid_button);
    GUI_BIND(get_nearest_valid_button);
    GUI_BIND(get_nearest_valid_button_in_direction);
    GUI_BIND(get_nearest_valid_button_in_row);
    GUI_BIND(activate_button);
    GUI_BIND(click_sound);
    GUI_BIND(draw_item_name);
    GUI_BIND(draw_debug);
}

GAME_METHOD(obj_gui, draw_gui) {
    return CValue();
}

GAME_METHOD(obj_gui, draw_gui_end) {
    return CValue();
}

// Does nothing by default, but has to be bound because activate_button calls it without a check. A
// replacement receives the button struct and the input code.
GAME_METHOD(obj_gui, button_clicked) {
    return CValue();
}

GAME_ENTRY_SCRIPT(lfc_Script____struct___37_AT_get_button_data_AT_lfc_Object_obj_gui_Create_0,
                  "___struct___37") {
    Gui_FillButton(call);
    return CValue();
}

GAME_METHOD(obj_gui, get_button_data) {
    VVObjectBase* self = call.self;
    // Works from the centre and size rather than the stored edges. With centre_x 0 and width 128,
    // left is -64, so column 1 has its middle at -64 + 64 + 32 = 32 and its box runs from 16 to
    // 48. The box fills half the cell, so the pointer can be inside the window and on no button.
    const double left = Game_Get(self, v_center_x).Real() - Game_Get(self, v_width).Real() / 2;
    const double top = Game_Get(self, v_center_y).Real() - Game_Get(self, v_height).Real() / 2;
    const double x = left + call.Arg(0).Real() * kCell + kCell / 2;
    const double y = top + call.Arg(1).Real() * kCell + kCell / 2;
    const CValue button = Gui_NewButton(
        self, lfc_Script____struct___37_AT_get_button_data_AT_lfc_Object_obj_gui_Create_0, x, y,
        x - 16, x + 16, y - 16, y + 16);
    // Has to follow construction, since the hover test reads the edges back from the struct.
    Gui_Self(self, v_add_button_data, button, call.Arg(0), call.Arg(1));
    return button;
}

void Gui_SetBox(VVObjectBase* self, double width, double height) {
    const double cx = Game_Get(self, v_center_x).Real();
    const double cy = Game_Get(self, v_center_y).Real();
    Game_Set(self, v_width, width);
    Game_Set(self, v_height, height);
    Game_Set(self, v_left, cx - width / 2);
    Game_Set(self, v_right, cx + width / 2);
    Game_Set(self, v_top, cy - height / 2);
    Game_Set(self, v_bottom, cy + height / 2);
}

GAME_METHOD(obj_gui, gui_vars) {
    VVObjectBase* self = call.self;
    // Two columns give a width of 128. The height does not follow inv_dimensions: 256 is room for
    // four rows of 64, whatever the columns hold.
    const double width = Columns(self) * kCell;
    const double height = 256;
    Gui_SetBox(self, width, height);
    return CValue();
}

// Column by column, each from row 0.
GAME_METHOD(obj_gui, get_buttons) {
    VVObjectBase* self = call.self;
    const CValue buttons = Game_Call(self, f_new_array);
    // k runs on across columns, so a grid of [4, 2] puts column 0 at indices 0 to 3 and column 1
    // at 4 and 5.
    int32_t k = 0;
    for (int32_t c = 0; c < Columns(self); ++c)
        for (int32_t r = 0; r < Game_Get(self, v_inv_dimensions)[c].Int(); ++r)
            Game_Call(self, f_array_set, buttons, k++, Button(self, c, r));
    return buttons;
}

GAME_METHOD(obj_gui, add_button_data) {
    VVObjectBase* self = call.self;
    const CValue button = call.Arg(0);
    // The edges are passed as left, top, right, bottom, the order is_mouseover expects, not the
    // constructor's order.
    Game_SetOf(button, v_mouseover,
               Gui_Self(self, v_is_mouseover, Game_GetOf(button, v_left), Game_GetOf(button, v_top),
                        Game_GetOf(button, v_right), Game_GetOf(button, v_bottom)));
    // The cell alone is not enough, since several windows can have the same column and row;
    // selected_gui must also be this instance.
    const bool selected = Game_GetOf(kGuiManager, v_sel_x) == call.Arg(1) &&
                          Game_GetOf(kGuiManager, v_sel_y) == call.Arg(2) &&
                          Game_GetOf(kGuiManager, v_selected_gui) == Game_GetBuiltin(self, v_id);
    Game_SetOf(button, v_selected, selected);
    Game_SetOf(button, v_column, call.Arg(1));
    Game_SetOf(button, v_row, call.Arg(2));
    return CValue();
}

// Every edge belongs to the box; an undefined bound never holds the pointer. The pointer is taken
// in GUI units, wherever the GUI layer lies in the window.
GAME_METHOD(obj_gui, is_mouseover) {
    const double mx = Game_Call(call.self, f_device_mouse_x_to_gui, 0).Real();
    const double my = Game_Call(call.self, f_device_mouse_y_to_gui, 0).Real();
    return Inside(mx, call.Arg(0), call.Arg(2)) && Inside(my, call.Arg(1), call.Arg(3));
}

GAME_METHOD(obj_gui, is_gui_mouseover) {
    VVObjectBase* self = call.self;
    return Gui_Self(self, v_is_mouseover, Game_Get(self, v_left), Game_Get(self, v_top),
                    Game_Get(self, v_right), Game_Get(self, v_bottom));
}

// A row that the list does not cover (a cursor left below a shorter window) has no valid cell.
GAME_METHOD(obj_gui, is_valid_button) {
    VVObjectBase* self = call.self;
    const CValue valid = Game_Get(self, v_valid_buttons);
    // Checked first so that a window without a list needs no row lookup. Otherwise valid_buttons
    // is indexed by row and holds the permitted columns: with [[0, 1], [0]], column 1 is valid in
    // row 0 but not in row 1.
    if (valid.Length() < 1) return true;
    const CValue button = call.Arg(0);
    const int32_t row = Game_GetOf(button, v_row).Int();
    if (row < 0 || row >= valid.Length()) return false;
    return Game_Call(self, f_array_contains, valid[row], Game_GetOf(button, v_column));
}

GAME_METHOD(obj_gui, get_nearest_valid_button) {
    VVObjectBase* self = call.self;
    const CValue button = call.Arg(0);
    const double dx = call.Arg(1).Real();
    const CValue row = Game_GetOf(button, v_row);
    // A sideways move takes precedence, and the vertical amount is then ignored. Handling zero
    // here also keeps ScanSideways from getting a step that goes nowhere.
    if (dx != 0) return ScanSideways(self, Game_GetOf(button, v_column).Real(), row, dx);
    // With no movement at all the same button comes back without a validity test.
    if (call.Arg(2).Real() == 0) return button;
    // For a vertical move the button's own row is searched from column 0; the vertical amount is
    // not added to it, so the button passed in must already lie on the row wanted.
    const int32_t n = Columns(self);
    for (int32_t c = 0; c < n; ++c) {
        const CValue b = Button(self, c, row);
        if (Valid(self, b)) return b;
    }
    // The result may be this number instead of a struct, so callers have to compare with kGuiNoone
    // before reading fields.
    return kGuiNoone;
}

GAME_METHOD(obj_gui, get_nearest_valid_button_in_direction) {
    return ScanSideways(call.self, call.Arg(0).Real(), call.Arg(1), call.Arg(2).Real());
}

// The leftmost valid button of the row other than the given column.
GAME_METHOD(obj_gui, get_nearest_valid_button_in_row) {
    VVObjectBase* self = call.self;
    for (int32_t i = 0; i < Columns(self); ++i) {
        const CValue b = Button(self, i, call.Arg(1));
        if (Valid(self, b) && Game_GetOf(b, v_column) != call.Arg(0)) return b;
    }
    return kGuiNoone;
}

GAME_METHOD(obj_gui, activate_button) {
    VVObjectBase* self = call.self;
    // The button is not tested for validity here; a button_clicked replacement that cares must do
    // so itself.
    Gui_Self(self, v_button_clicked, Button(self, call.Arg(0), call.Arg(1)), call.Arg(2));
    return CValue();
}

GAME_METHOD(obj_gui, click_sound) {
    VVObjectBase* self = call.self;
    // The two volumes multiply, so 0.5 and 0.8 play at 0.4, and either at zero silences the click.
    // The random pitch keeps repeated clicks from sounding identical.
    const double gain = Game_GetGlobal(v_SFX_VOLUME).Real() * Game_GetGlobal(v_VOLUME).Real();
    Game_Call(self, f_audio_play_sound, kClickSound, 0, 0, gain, 0,
              Game_Script(lfc_Script_scr_random_range, self, 0.9, 1.1));
    return CValue();
}

GAME_METHOD(obj_gui, draw_item_name) {
    VVObjectBase* self = call.self;
    Game_Call(self, f_draw_set_font, kGuiFont);
    Game_Call(self, f_draw_set_valign, 1);
    Game_Call(self, f_draw_set_halign, 1);
    Game_Call(self, f_draw_text, call.Arg(0), call.Arg(1),
              Game_GetOf(Game_GetOf(call.Arg(2), v_data), v_name));
    // Alignment is shared drawing state that outlasts this call, so it goes back to left for text
    // drawn later.
    Game_Call(self, f_draw_set_halign, 0);
    return CValue();
}

GAME_METHOD(obj_gui, draw_debug) {
    VVObjectBase* self = call.self;
    // Refreshes the edges first, as both the hover test and the buttons depend on them.
    Gui_Self(self, v_gui_vars);
    const bool over = Gui_Self(self, v_is_gui_mouseover).Bool();
    Game_Call(self, f_draw_set_colour, over ? kBlue : kRed);
    Game_Call(self, f_draw_rectangle, Game_Get(self, v_left), Game_Get(self, v_top),
              Game_Get(self, v_right), Game_Get(self, v_bottom), true);
    const CValue buttons = Gui_Self(self, v_get_buttons);
    for (int32_t i = 0; i < buttons.Length(); ++i) {
        const CValue b = buttons[i];
        Game_Call(self, f_draw_set_colour, Game_GetOf(b, v_mouseover).Bool() ? kBlue : kRed);
        Game_Call(self, f_draw_rectangle, Game_GetOf(b, v_left), Game_GetOf(b, v_top),
                  Game_GetOf(b, v_right), Game_GetOf(b, v_bottom), true);
        Game_Call(self, f_draw_set_colour, kBlue);
        const double x = Game_GetOf(b, v_x_pos).Real();
        const double y = Game_GetOf(b, v_y_pos).Real();
        // A filled 4-pixel square marks the button's centre, whereas the boxes are outlines.
        Game_Call(self, f_draw_rectangle, x - 2, y - 2, x + 2, y + 2, false);
    }
    // The draw colour persists between calls, and later text would otherwise come out blue or red.
    Game_Call(self, f_draw_set_colour, kWhite);
    return CValue();
}
