// obj_gui_pause_menu, the in-game pause window: one column of five buttons (close, save, load
// the saved game, settings, quit to the main menu); the world stays paused while it exists.
#include "game/saves/save_files.h"
#include "game/gui/gui_window.h"
#include "game/link/game_script.h"

// Create_0 binds the window's methods, and they share the box and sizes that gui_vars sets.
// get_button_data turns a column and row into a button object, draw_gui asks for each row's button
// to place its label, and button_clicked picks the action from the row stored in the button.
// Closing windows and opening the settings are requested from the GUI manager object. The global
// paused is set on creation and again in each step, and cleared when the window goes.
GAME_BUILTIN_VAR(id)
GAME_VAR(paused)
GAME_VAR(inv_dimensions)
GAME_VAR(center_x)
GAME_VAR(center_y)
GAME_VAR(button_height)
GAME_VAR(button_width)
GAME_VAR(padding)
GAME_VAR(left)
GAME_VAR(top)
GAME_VAR(x_pos)
GAME_VAR(y_pos)
GAME_VAR(row)
GAME_VAR(draw_gui)
GAME_VAR(draw_gui_end)
GAME_VAR(button_clicked)
GAME_VAR(get_button_data)
GAME_VAR(gui_vars)
GAME_VAR(add_button_data)
GAME_VAR(click_sound)
GAME_VAR(close_guis)
GAME_VAR(close_gui)
GAME_VAR(open_settings_menu)
GAME_FUNCTION(event_inherited)
GAME_FUNCTION(sprite_get_width)
GAME_FUNCTION(sprite_get_height)
GAME_FUNCTION(draw_sprite)
GAME_FUNCTION(draw_text)
GAME_FUNCTION(draw_set_font)
GAME_FUNCTION(draw_set_halign)
GAME_FUNCTION(draw_set_valign)
GAME_FUNCTION(draw_set_colour)
GAME_FUNCTION(instance_destroy)
GAME_FUNCTION(room_goto)
GAME_FUNCTION_NAMED(f_new_object, "@@NewObject@@")
GAME_FUNCTION_NAMED(f_new_array, "@@NewLFCArray@@")

#define PAUSE_BUTTON_STRUCT                                                                        \
    lfc_Script____struct___28_AT_get_button_data_AT_lfc_Object_obj_gui_pause_menu_Create_0

namespace {

// Sizes the label table, the draw loop and inv_dimensions together. A new row also needs an entry
// in Row and a branch in button_clicked.
constexpr int32_t kRows = 5;
constexpr int32_t kSpritePanel = 67;
constexpr int32_t kFontMain = 3;
constexpr int32_t kObjCamera = 5;
constexpr int32_t kObjGuiManager = 47;
constexpr int32_t kObjPlayer = 103;
constexpr int32_t kRoomMainMenu = 1;
constexpr int32_t kBlack = 0;
constexpr int32_t kWhite = 0xFFFFFF;
constexpr int32_t kInputLeftPress = 0;
constexpr int32_t kInputConfirm = 4;
const char* const kLabels[kRows] = {"Close", "Save Game", "Load Save", "Settings", "Quit"};
// The values are row numbers and also index kLabels, so both must keep the same order.
enum Row { CLOSE, SAVE, LOAD, SETTINGS, QUIT };

double Num(VVObjectBase* self, const NameRef& variable) {
    return Game_Get(self, variable).Real();
}

CValue Manager(VVObjectBase* self, const NameRef& method) {
    return Game_CallMethodOf(self, kObjGuiManager, method);
}

// The slot's saved game with the player as it was saved, in the room it was saved in; a slot
// that cannot be read leaves the game as it is.
void LoadSave(VVObjectBase* self) {
    Manager(self, v_close_guis);
    SaveFile_LoadSlot(self);
}

// Destroying by object index removes all instances of the camera and the player before the main
// menu is entered; the call without an argument destroys this window. room_goto only requests the
// change, so the rest of button_clicked still runs afterwards.
void Quit(VVObjectBase* self) {
    Manager(self, v_close_guis);
    Game_Call(self, f_instance_destroy, kObjCamera);
    Game_Call(self, f_instance_destroy, kObjPlayer);
    Game_Call(self, f_instance_destroy);
    Game_Call(self, f_room_goto, kRoomMainMenu);
}

} // namespace

GAME_EVENT(obj_gui_pause_menu, Create_0) {
    Game_Call(self, f_event_inherited);
    Game_SetGlobal(v_paused, true);
    // The array holds the single value 5: one column with five rows.
    Game_Set(self, v_inv_dimensions, Game_Call(self, f_new_array, kRows));
    Game_BindMethod(self, v_draw_gui, GAME_METHOD_SYMBOL(obj_gui_pause_menu, draw_gui));
    Game_BindMethod(self, v_draw_gui_end, GAME_METHOD_SYMBOL(obj_gui_pause_menu, draw_gui_end));
    Game_BindMethod(self, v_button_clicked, GAME_METHOD_SYMBOL(obj_gui_pause_menu, button_clicked));
    Game_BindMethod(self, v_get_button_data,
                    GAME_METHOD_SYMBOL(obj_gui_pause_menu, get_button_data));
    Game_BindMethod(self, v_gui_vars, GAME_METHOD_SYMBOL(obj_gui_pause_menu, gui_vars));
}

GAME_EVENT(obj_gui_pause_menu, Step_0) {
    // Set again in each step because other windows write the same flag: the settings window, for
    // one, clears it when it goes.
    Game_SetGlobal(v_paused, true);
}

GAME_EVENT(obj_gui_pause_menu, Destroy_0) {
    Game_SetGlobal(v_paused, false);
}

// Destroy_0 doesn't run when the room ends, while the clean-up event does. Without this the game
// would stay paused after leaving the room with the window open.
GAME_EVENT(obj_gui_pause_menu, CleanUp_0) {
    Game_SetGlobal(v_paused, false);
}

GAME_METHOD(obj_gui_pause_menu, gui_vars) {
    VVObjectBase* self = call.self;
    // Five buttons and six gaps take 5 * 88 + 6 * 8 = 488 down, and one button with its margins
    // takes 176 + 2 * 8 = 192 across. The box comes from the panel sprite instead, so a change to
    // these numbers or to the sprite has to keep the two in agreement.
    Game_Set(self, v_button_height, 88);
    Game_Set(self, v_button_width, 176);
    Game_Set(self, v_padding, 8);
    const double width = Game_Call(self, f_sprite_get_width, kSpritePanel).Real();
    const double height = Game_Call(self, f_sprite_get_height, kSpritePanel).Real();
    Gui_SetBox(self, width, height);
    return CValue();
}

// Expects the centre x and y, then left, right, top and bottom, in that order; self is the button
// being filled.
GAME_ENTRY_SCRIPT(PAUSE_BUTTON_STRUCT, "___struct___28") {
    Gui_FillButton(call);
    return CValue();
}

// Rows of buttons stacked from the panel's top; the column takes no part.
GAME_METHOD(obj_gui_pause_menu, get_button_data) {
    VVObjectBase* self = call.self;
    const double row = call.Arg(1).Real();
    const double padding = Num(self, v_padding);
    const double w = Num(self, v_button_width);
    const double h = Num(self, v_button_height);
    const double x = Num(self, v_left) + padding;
    // There is one gap above each button, the first included. Row 0 starts at top + 8 and row 2 at
    // top + 8 * 3 + 88 * 2 = top + 200, with its centre 44 lower.
    const double y = Num(self, v_top) + padding * (row + 1) + h * row;
    CValue button = Game_Call(self, f_new_object);
    // The new object is passed as self, so the coordinates go to the button and not to the window.
    Game_Script(PAUSE_BUTTON_STRUCT, button.Raw()->pObj, x + w / 2, y + h / 2, x, x + w, y, y + h);
    // The struct function gets only coordinates; the column and row are handed over here, and
    // button_clicked depends on the row.
    Game_CallMethodOf(self, CValue::Object(self), v_add_button_data, button, call.Arg(0),
                      call.Arg(1));
    return button;
}

GAME_METHOD(obj_gui_pause_menu, draw_gui) {
    VVObjectBase* self = call.self;
    Game_Call(self, f_draw_sprite, kSpritePanel, 0, Game_Get(self, v_center_x),
              Game_Get(self, v_center_y));
    Game_Call(self, f_draw_set_font, kFontMain);
    // Horizontal and vertical alignment 1 centre the text on the drawing point, which is why
    // labels are drawn at the button's centre.
    Game_Call(self, f_draw_set_valign, 1);
    Game_Call(self, f_draw_set_halign, 1);
    Game_Call(self, f_draw_set_colour, kBlack);
    for (int32_t i = 0; i < kRows; ++i) {
        // Buttons are built anew on each draw, so labels follow the box if it changes.
        const CValue button =
            Game_CallMethodOf(self, CValue::Object(self), v_get_button_data, 0, i);
        Game_Call(self, f_draw_text, Game_GetOf(button, v_x_pos), Game_GetOf(button, v_y_pos),
                  kLabels[i]);
    }
    // Drawing settings are global and would carry over into whatever is drawn next. Colour and
    // horizontal alignment go back to white and left, while vertical alignment stays at middle.
    Game_Call(self, f_draw_set_valign, 1);
    Game_Call(self, f_draw_set_halign, 0);
    Game_Call(self, f_draw_set_colour, kWhite);
    return CValue();
}

GAME_METHOD(obj_gui_pause_menu, draw_gui_end) {
    return CValue();
}

// Only a left press or the confirm action counts; the click sounds after the row's action,
// even when that action destroyed the window.
GAME_METHOD(obj_gui_pause_menu, button_clicked) {
    VVObjectBase* self = call.self;
    const CValue input = call.Arg(1);
    // Other inputs, a held button included, leave before the click sound, so holding the mouse
    // doesn't repeat an action.
    if (input != CValue(kInputConfirm) && input != CValue(kInputLeftPress)) return CValue();
    const CValue row = Game_GetOf(call.Arg(0), v_row);
    if (row == CValue(CLOSE)) {
        Manager(self, v_close_guis);
    } else if (row == CValue(SAVE)) {
        Manager(self, v_close_guis);
        Game_Script(lfc_Script_scr_save_game, self);
    } else if (row == CValue(LOAD)) {
        LoadSave(self);
    } else if (row == CValue(SETTINGS)) {
        // This window is closed before the next one opens. Its own closing clears paused, and the
        // settings window's Step_0 sets it again.
        Game_CallMethodOf(self, kObjGuiManager, v_close_gui, Game_Get(self, v_id));
        Manager(self, v_open_settings_menu);
    } else if (row == CValue(QUIT)) {
        Quit(self);
    }
    // A destroyed instance keeps its variables until the current event is over, so click_sound can
    // still be read here.
    Game_CallMethod(self, Game_Get(self, v_click_sound));
    return CValue();
}
