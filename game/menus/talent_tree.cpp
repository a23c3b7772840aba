// obj_gui_talent_tree, the talent window: a grid of node cells over its background; choosing a
// node writes "Valid" to the debug output and changes nothing else.
#include "game/gui/gui_window.h"
#include "game/link/game_script.h"

// Create stores the grid data and binds the window's methods over the inherited set-up. gui_vars
// takes the window's size from the panel sprite, and get_button_data turns a column and a row into
// a button struct placed relative to center_x, center_y, width and height, which must therefore be
// set before it runs. The struct goes both to add_button_data and back to the caller.
// button_clicked filters the input first and then leaves the decision to is_valid_button.
GAME_VAR(inv_dimensions)
GAME_VAR(valid_buttons)
GAME_VAR(start_x)
GAME_VAR(start_y)
GAME_VAR(center_x)
GAME_VAR(center_y)
GAME_VAR(width)
GAME_VAR(height)
GAME_VAR(draw_gui)
GAME_VAR(draw_gui_end)
GAME_VAR(button_clicked)
GAME_VAR(get_button_data)
GAME_VAR(gui_vars)
GAME_VAR(add_button_data)
GAME_VAR(is_valid_button)
GAME_FUNCTION(event_inherited)
GAME_FUNCTION(sprite_get_width)
GAME_FUNCTION(sprite_get_height)
GAME_FUNCTION(draw_sprite)
GAME_FUNCTION(show_debug_message)
GAME_FUNCTION_NAMED(f_new_object, "@@NewObject@@")
GAME_FUNCTION_NAMED(f_new_array, "@@NewLFCArray@@")

#define TALENT_BUTTON_STRUCT                                                                       \
    lfc_Script____struct___36_AT_get_button_data_AT_lfc_Object_obj_gui_talent_tree_Create_0

namespace {

constexpr int32_t kSpritePanel = 85;
// The grid's corner inside the panel, the cell and the pitch between cells.
constexpr double kGridLeft = 12;
constexpr double kGridTop = 84;
constexpr double kCell = 64;
// A pitch of 72 with cells of 64 leaves a gap of 8 between neighbours.
constexpr double kPitch = 72;
enum Input { LEFT_PRESS = 0, CONFIRM = 4 };

double Num(VVObjectBase* self, const NameRef& variable) {
    return Game_Get(self, variable).Real();
}

} // namespace

GAME_EVENT(obj_gui_talent_tree, Create_0) {
    Game_Call(self, f_event_inherited);
    Game_Set(self, v_inv_dimensions, Game_Call(self, f_new_array, 6, 6, 6, 6, 6));
    // One list for each row, of differing lengths: the third and fifth hold only 2, the last holds
    // 0 and 4.
    const CValue nodes[] = {
        Game_Call(self, f_new_array, 1, 2, 3), Game_Call(self, f_new_array, 1, 2, 3),
        Game_Call(self, f_new_array, 2),       Game_Call(self, f_new_array, 1, 2, 3),
        Game_Call(self, f_new_array, 2),       Game_Call(self, f_new_array, 0, 4),
    };
    // The bound has to match the number of lists in nodes; a new row needs both changed.
    for (int32_t row = 0; row < 6; ++row)
        Game_SetElement(self, v_valid_buttons, row, nodes[row]);
    Game_Set(self, v_start_x, 2);
    Game_Set(self, v_start_y, 0);
    // Bound after the inherited Create, so these replace methods it may have bound under the same
    // names.
    Game_BindMethod(self, v_draw_gui, GAME_METHOD_SYMBOL(obj_gui_talent_tree, draw_gui));
    Game_BindMethod(self, v_draw_gui_end, GAME_METHOD_SYMBOL(obj_gui_talent_tree, draw_gui_end));
    Game_BindMethod(self, v_button_clicked,
                    GAME_METHOD_SYMBOL(obj_gui_talent_tree, button_clicked));
    Game_BindMethod(self, v_get_button_data,
                    GAME_METHOD_SYMBOL(obj_gui_talent_tree, get_button_data));
    Game_BindMethod(self, v_gui_vars, GAME_METHOD_SYMBOL(obj_gui_talent_tree, gui_vars));
}

// Reading the size from the sprite lets the box follow the panel if its art changes size.
GAME_METHOD(obj_gui_talent_tree, gui_vars) {
    VVObjectBase* self = call.self;
    const double width = Game_Call(self, f_sprite_get_width, kSpritePanel).Real();
    const double height = Game_Call(self, f_sprite_get_height, kSpritePanel).Real();
    Gui_SetBox(self, width, height);
    return CValue();
}

// Runs with the new struct as its self and passes the whole call on, so the argument order in
// get_button_data is part of the contract.
GAME_ENTRY_SCRIPT(TALENT_BUTTON_STRUCT, "___struct___36") {
    Gui_FillButton(call);
    return CValue();
}

GAME_METHOD(obj_gui_talent_tree, get_button_data) {
    VVObjectBase* self = call.self;
    const double column = call.Arg(0).Real();
    const double row = call.Arg(1).Real();
    const double half = kCell / 2;
    // The panel's left edge, the grid margin, whole pitches, then half a cell to reach the middle.
    // With center_x 400 and width 400, column 2 gives 200 + 12 + 144 + 32 = 388, and the cell
    // spans 356 to 420.
    const double x =
        Num(self, v_center_x) - Num(self, v_width) / 2 + kGridLeft + column * kPitch + half;
    const double y =
        Num(self, v_center_y) - Num(self, v_height) / 2 + kGridTop + row * kPitch + half;
    CValue button = Game_Call(self, f_new_object);
    // The order is centre x and y, then left, right, top and bottom.
    Game_Script(TALENT_BUTTON_STRUCT, button.Raw()->pObj, x, y, x - half, x + half, y - half,
                y + half);
    Game_CallMethodOf(self, CValue::Object(self), v_add_button_data, button, call.Arg(0),
                      call.Arg(1));
    return button;
}

// get_button_data takes the centre less half the size as the panel's corner, which agrees with
// this drawing as long as the sprite's origin is its middle.
GAME_METHOD(obj_gui_talent_tree, draw_gui) {
    Game_Call(call.self, f_draw_sprite, kSpritePanel, 0, Game_Get(call.self, v_center_x),
              Game_Get(call.self, v_center_y));
    return CValue();
}

GAME_METHOD(obj_gui_talent_tree, draw_gui_end) {
    return CValue();
}

// The first argument is the button and the second the input; inputs other than the two accepted
// ones return before the button is looked at.
GAME_METHOD(obj_gui_talent_tree, button_clicked) {
    VVObjectBase* self = call.self;
    const CValue input = call.Arg(1);
    if (input != CValue(LEFT_PRESS) && input != CValue(CONFIRM)) return CValue();
    if (Game_CallMethodOf(self, CValue::Object(self), v_is_valid_button, call.Arg(0)).Bool())
        Game_Call(self, f_show_debug_message, "Valid");
    return CValue();
}
