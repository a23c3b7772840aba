// obj_gui_settings, the in-game settings window: three volume sliders set by the mouse or
// stepped by the confirm action, and buttons that reload or store settings.ini and go back to
// the pause menu. The world stays paused while it exists.
#include <cmath>

#include "game/gui/gui_window.h"
#include "game/link/game_script.h"

// Lays out a grid of four columns and six rows over the panel, in which rows 2 to 4 are volume
// sliders and row 5 holds the two file buttons. gui_vars computes the box from the centre,
// get_button_data builds a cell from it, and button_clicked sends the cell's row to a slider or a
// file action. The volumes live in globals that Slide writes and draw_gui reads, so a drag shows
// at the next draw. KeepVolumesInRange runs wherever values enter from a file or are about to be
// stored.
GAME_BUILTIN_VAR(id)
GAME_VAR(paused)
GAME_VAR(VOLUME)
GAME_VAR(MUSIC_VOLUME)
GAME_VAR(SFX_VOLUME)
GAME_VAR(SAVE_SLOT)
GAME_VAR(input_delay)
GAME_VAR(inv_dimensions)
GAME_VAR(valid_buttons)
GAME_VAR(center_x)
GAME_VAR(center_y)
GAME_VAR(button_height)
GAME_VAR(button_width)
GAME_VAR(padding)
GAME_VAR(width)
GAME_VAR(height)
GAME_VAR(left)
GAME_VAR(right)
GAME_VAR(top)
GAME_VAR(bottom)
GAME_VAR(slider_width)
GAME_VAR(slider_start_x)
GAME_VAR(row)
GAME_VAR(column)
GAME_VAR(draw_gui)
GAME_VAR(draw_gui_end)
GAME_VAR(button_clicked)
GAME_VAR(get_button_data)
GAME_VAR(gui_vars)
GAME_VAR(add_button_data)
GAME_VAR(click_sound)
GAME_VAR(close_gui)
GAME_VAR(open_pause_menu)
GAME_FUNCTION(event_inherited)
GAME_FUNCTION(sprite_get_width)
GAME_FUNCTION(sprite_get_height)
GAME_FUNCTION(draw_sprite)
GAME_FUNCTION(draw_sprite_ext)
GAME_FUNCTION(draw_text)
GAME_FUNCTION(draw_set_font)
GAME_FUNCTION(draw_set_halign)
GAME_FUNCTION(draw_set_valign)
GAME_FUNCTION(draw_set_colour)
GAME_FUNCTION(device_mouse_x_to_gui)
GAME_FUNCTION(clamp)
GAME_FUNCTION_NAMED(f_new_object, "@@NewObject@@")
GAME_FUNCTION_NAMED(f_new_array, "@@NewLFCArray@@")

#define SETTINGS_BUTTON_STRUCT                                                                     \
    lfc_Script____struct___33_AT_get_button_data_AT_lfc_Object_obj_gui_settings_Create_0

namespace {

constexpr int32_t kSpritePanel = 76;
constexpr int32_t kSpriteKnob = 98;
constexpr int32_t kFontTitle = 2;
constexpr int32_t kFontMain = 3;
constexpr int32_t kObjGuiManager = 47;
// Steps counted down in input_delay before button_clicked accepts anything.
constexpr int32_t kSettleSteps = 10;
constexpr int32_t kCell = 64;
// Both the pointer's distance and the knob's travel are scaled by this width. The pointer range
// has an inset at each end, so the full value of 1 needs a panel of 84 + 232 + 84 = 400.
constexpr int32_t kSliderWidth = 232;
constexpr int32_t kSliderStart = 80;
// The pointer's range starts 4 pixels right of where the knob of 0 is drawn.
constexpr int32_t kPointerInset = 84;
constexpr double kKnobScale = 0.3;
constexpr double kKeyStep = 0.1;
constexpr int32_t kBlack = 0;
constexpr int32_t kWhite = 0xFFFFFF;
enum Input { LEFT_PRESS = 0, LEFT_HELD = 1, CONFIRM = 4 };
// Columns of the two buttons in row 5, used both in valid_buttons and to choose the action.
enum Column { RELOAD = 1, STORE = 2 };
constexpr int32_t kButtonRow = 5;

// A volume row: its setting, its label, the label's and the knob's y from the top, and the
// value a broken one falls back to.
struct VolumeRow {
    int32_t row;
    const NameRef* setting;
    const char* label;
    int32_t labelY;
    int32_t knobY;
    double fallback;
};
// knobY is the middle of the row's cells in get_button_data: for row 2 that is 8 + 64 + 2 * 64 +
// 32 = 232. A change of padding or cell size has to be carried over here, or the knobs leave the
// cells that react to the mouse.
const VolumeRow kVolumes[] = {
    {2, &v_VOLUME, "Global Volume", 212, 232, 1},
    {3, &v_MUSIC_VOLUME, "Music Volume", 280, 296, 0.5},
    {4, &v_SFX_VOLUME, "SFX Volume", 344, 360, 0.75},
};

double Num(VVObjectBase* self, const NameRef& variable) {
    return Game_Get(self, variable).Real();
}

// A volume read from settings.ini or left by the reload is kept within 0 to 1, and one that is
// no number at all goes back to its default, so the window never stores a broken value.
void KeepVolumesInRange() {
    for (const VolumeRow& volume : kVolumes) {
        const CValue value = Game_GetGlobal(*volume.setting);
        // The kind is checked before the value is converted, so text or an undefined value becomes
        // NAN and takes the fallback. An infinite value takes it too, while 1.7 becomes 1 and -0.2
        // becomes 0.
        const uint32_t kind = value.Kind();
        const bool number =
            kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL;
        const double v = number ? value.Real() : NAN;
        Game_SetGlobal(*volume.setting,
                       std::isfinite(v) ? std::fmin(std::fmax(v, 0.0), 1.0) : volume.fallback);
    }
}

// Closing comes first because it clears paused; the pause menu's Create_0 then sets it again. In
// the opposite order the flag would end up cleared until the next step.
void BackToPauseMenu(VVObjectBase* self) {
    Game_CallMethodOf(self, kObjGuiManager, v_close_gui, Game_Get(self, v_id));
    Game_CallMethodOf(self, kObjGuiManager, v_open_pause_menu);
}

void Slide(VVObjectBase* self, const CValue& button, const CValue& input, const NameRef& setting) {
    if (input == CValue(LEFT_PRESS) || input == CValue(LEFT_HELD)) {
        const double low = Num(self, v_left) + kPointerInset;
        // Clamping lets a drag run past either end and still give an end value. A pointer 116
        // right of low gives 116 / 232 = 0.5.
        const double pointer = Game_Call(self, f_clamp, Game_Call(self, f_device_mouse_x_to_gui, 0),
                                         low, Num(self, v_right) - kPointerInset)
                                   .Real();
        Game_SetGlobal(setting, (pointer - low) / kSliderWidth);
    } else if (input == CValue(CONFIRM)) {
        // Columns 0 to 3 stand for the targets 0, 1/3, 2/3 and 1. Each confirm moves the volume
        // toward the chosen cell's target by the key step instead of jumping there: from 0.5 in
        // column 3 it goes to 0.6.
        Game_SetGlobal(setting, Game_Script(lfc_Script_scr_approach, self, Game_GetGlobal(setting),
                                            Game_GetOf(button, v_column).Real() / 3, kKeyStep));
    }
}

} // namespace

GAME_EVENT(obj_gui_settings, Create_0) {
    Game_Call(self, f_event_inherited);
    Game_Set(self, v_input_delay, kSettleSteps);
    // One entry for each of the four columns, each with six rows.
    Game_Set(self, v_inv_dimensions, Game_Call(self, f_new_array, 6, 6, 6, 6));
    Game_SetElement(self, v_valid_buttons, 0, Game_Call(self, f_new_array, 0));
    Game_SetElement(self, v_valid_buttons, 1, Game_Call(self, f_new_array, 0));
    // Each valid_buttons entry lists the columns that exist in that row. Slider rows use all four,
    // so the pointer finds a cell along the whole track and confirm has four targets.
    for (int32_t row = 2; row <= 4; ++row)
        Game_SetElement(self, v_valid_buttons, row, Game_Call(self, f_new_array, 0, 1, 2, 3));
    Game_SetElement(self, v_valid_buttons, kButtonRow,
                    Game_Call(self, f_new_array, int32_t(RELOAD), int32_t(STORE)));
    Game_BindMethod(self, v_draw_gui, GAME_METHOD_SYMBOL(obj_gui_settings, draw_gui));
    Game_BindMethod(self, v_draw_gui_end, GAME_METHOD_SYMBOL(obj_gui_settings, draw_gui_end));
    Game_BindMethod(self, v_button_clicked, GAME_METHOD_SYMBOL(obj_gui_settings, button_clicked));
    Game_BindMethod(self, v_get_button_data, GAME_METHOD_SYMBOL(obj_gui_settings, get_button_data));
    Game_BindMethod(self, v_gui_vars, GAME_METHOD_SYMBOL(obj_gui_settings, gui_vars));
    // Runs before the first draw, which multiplies the volumes into knob positions without
    // checking them.
    KeepVolumesInRange();
}

// Clicks count only once the window has settled.
GAME_EVENT(obj_gui_settings, Step_0) {
    // Repeated in each step because the pause menu clears the flag when it closes to make way for
    // this window.
    Game_SetGlobal(v_paused, true);
    // The countdown ends at 0 and stays there. A mouse button still held from opening the window
    // would otherwise count as a drag on a slider under the pointer.
    Game_Set(self, v_input_delay,
             Game_Script(lfc_Script_scr_approach, self, Game_Get(self, v_input_delay), 0, 1));
}

GAME_EVENT(obj_gui_settings, Destroy_0) {
    Game_SetGlobal(v_paused, false);
}

// Covers the room ending with the window open, when Destroy_0 doesn't run.
GAME_EVENT(obj_gui_settings, CleanUp_0) {
    Game_SetGlobal(v_paused, false);
}

// Needs center_x and center_y to be set already. With a panel 400 wide centred at 640, left is
// 440, right is 840 and slider_start_x is 520.
GAME_METHOD(obj_gui_settings, gui_vars) {
    VVObjectBase* self = call.self;
    Game_Set(self, v_button_height, kCell);
    Game_Set(self, v_button_width, kCell);
    Game_Set(self, v_padding, 8);
    const double width = Game_Call(self, f_sprite_get_width, kSpritePanel).Real();
    const double height = Game_Call(self, f_sprite_get_height, kSpritePanel).Real();
    Game_Set(self, v_width, width);
    Game_Set(self, v_height, height);
    const double left = Num(self, v_center_x) - width / 2;
    Game_Set(self, v_left, left);
    Game_Set(self, v_right, Num(self, v_center_x) + width / 2);
    Game_Set(self, v_top, Num(self, v_center_y) - height / 2);
    Game_Set(self, v_bottom, Num(self, v_center_y) + height / 2);
    Game_Set(self, v_slider_width, kSliderWidth);
    Game_Set(self, v_slider_start_x, left + kSliderStart);
    return CValue();
}

// Takes the centre, then left, right, top and bottom, and fills the object passed as self.
GAME_ENTRY_SCRIPT(SETTINGS_BUTTON_STRUCT, "___struct___33") {
    Gui_FillButton(call);
    return CValue();
}

// Cells of 64 from one cell in from the padded corner.
GAME_METHOD(obj_gui_settings, get_button_data) {
    VVObjectBase* self = call.self;
    const double w = Num(self, v_button_width);
    const double h = Num(self, v_button_height);
    // Cells touch each other, with padding only at the panel's edge. Column 0 starts at left + 72
    // and column 3 ends at left + 8 + 64 + 3 * 64 + 64 = left + 328, which takes in the pointer
    // range from left + 84 to left + 316 on a panel 400 wide.
    const double x = Num(self, v_left) + Num(self, v_padding) + w + call.Arg(0).Real() * w;
    const double y = Num(self, v_top) + Num(self, v_padding) + h + call.Arg(1).Real() * kCell;
    CValue button = Game_Call(self, f_new_object);
    Game_Script(SETTINGS_BUTTON_STRUCT, button.Raw()->pObj, x + w / 2, y + h / 2, x, x + w, y,
                y + h);
    // button_clicked and Slide later read the row and column from the button, so both are handed
    // over with it.
    Game_CallMethodOf(self, CValue::Object(self), v_add_button_data, button, call.Arg(0),
                      call.Arg(1));
    return button;
}

GAME_METHOD(obj_gui_settings, draw_gui) {
    VVObjectBase* self = call.self;
    const double left = Num(self, v_left);
    const double top = Num(self, v_top);
    Game_Call(self, f_draw_sprite, kSpritePanel, 0, Game_Get(self, v_center_x),
              Game_Get(self, v_center_y));
    Game_Call(self, f_draw_set_valign, 1);
    Game_Call(self, f_draw_set_halign, 1);
    Game_Call(self, f_draw_set_font, kFontTitle);
    Game_Call(self, f_draw_set_colour, kBlack);
    Game_Call(self, f_draw_text, left + 198, top + 38, "Settings");
    Game_Call(self, f_draw_set_font, kFontMain);
    // The two checkbox labels are left-aligned at a fixed x, while the title before them and the
    // volume labels after them are centred on their point.
    Game_Call(self, f_draw_set_valign, 1);
    Game_Call(self, f_draw_set_halign, 0);
    Game_Call(self, f_draw_text, left + 152, top + 100, "Checkbox 1");
    Game_Call(self, f_draw_text, left + 152, top + 164, "Checkbox 2");
    Game_Call(self, f_draw_set_valign, 1);
    Game_Call(self, f_draw_set_halign, 1);
    for (const VolumeRow& volume : kVolumes) {
        Game_Call(self, f_draw_text, Game_Get(self, v_center_x), top + volume.labelY, volume.label);
        // The inverse of the scaling in Slide, except for the inset: a volume of 0.5 puts the knob
        // at left + 80 + 116 = left + 196.
        const double knobX = Num(self, v_slider_start_x) +
                             Game_GetGlobal(*volume.setting).Real() * Num(self, v_slider_width);
        Game_Call(self, f_draw_sprite_ext, kSpriteKnob, 0, knobX, top + volume.knobY, kKnobScale,
                  kKnobScale, 0, kWhite, 1);
    }
    // Alignment and colour are global drawing state, so they are put back for whatever is drawn
    // next.
    Game_Call(self, f_draw_set_valign, 0);
    Game_Call(self, f_draw_set_halign, 0);
    Game_Call(self, f_draw_set_colour, kWhite);
    return CValue();
}

GAME_METHOD(obj_gui_settings, draw_gui_end) {
    return CValue();
}

GAME_METHOD(obj_gui_settings, button_clicked) {
    VVObjectBase* self = call.self;
    // Held input is dropped as well, so the sliders also stay still until the countdown is over.
    if (Game_Get(self, v_input_delay) != CValue(0)) return CValue();
    const CValue button = call.Arg(0);
    const CValue input = call.Arg(1);
    const CValue row = Game_GetOf(button, v_row);
    for (const VolumeRow& volume : kVolumes)
        if (row == CValue(volume.row)) Slide(self, button, input, *volume.setting);
    // Sliders accept a held button but the file buttons don't, since holding would repeat the
    // reload or the store. Slider rows leave at the next check and so make no click sound.
    const bool press = input == CValue(LEFT_PRESS) || input == CValue(CONFIRM);
    if (row != CValue(kButtonRow) || !press) return CValue();
    const CValue column = Game_GetOf(button, v_column);
    if (column == CValue(RELOAD)) {
        // The game in play keeps saving to its own slot, whatever slot the file names.
        const CValue slot = Game_GetGlobal(v_SAVE_SLOT);
        Game_Script(lfc_Script_scr_load_settings, self);
        Game_SetGlobal(v_SAVE_SLOT, slot);
        // The file may bring in volumes outside the range, so they are corrected before anything
        // else uses them.
        KeepVolumesInRange();
        BackToPauseMenu(self);
    } else if (column == CValue(STORE)) {
        // Must come before the save, so that the values written to the file are the corrected
        // ones.
        KeepVolumesInRange();
        Game_Script(lfc_Script_scr_save_settings, self);
        BackToPauseMenu(self);
    }
    // Played after the window has been asked to close; its variables can still be read until the
    // event ends.
    Game_CallMethod(self, Game_Get(self, v_click_sound));
    return CValue();
}
