// Scenarios of the menu widgets in the main menu room, beside its own widgets.
//  "menus_slider_box" (played with a recording): a slider dragged by the mouse and stepped by
//  the keys while locked; a text box without a limit taking a long and a non-ASCII text.
//  "menus_widget_tables": radios and checkboxes of one group, a dropdown opening and closing,
//  a confined dropdown, the navigator's direction searches over the room's layout, the dialog
//  box's reveal and line breaks, and the talent window's cells, driven through their methods.
#include <string>
#include <vector>

#include "game/link/game_script.h"
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_id_map.h"
#include "tests/game/game_probe.h"
#include "tests/game/probe_menus_windows.h"

// Builds extra widgets when the main menu room starts, keeps their handles in globals, and lets a
// step function per scenario read them at chosen frames and print what it finds. The slider and
// box scenario mostly watches, since its input comes from a recording, so its frame numbers must
// agree with that recording. The tables scenario calls the widgets' methods itself: radios,
// searches and the confined dropdown at room start, then the animated dropdown, talent window and
// dialogs from its first step in the room. Each step function ends its own run.
GAME_BUILTIN_VAR(room)
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_VAR(SLIDER_POSITION)
GAME_VAR(TEXT)
GAME_VAR(LOCKED)
GAME_VAR(VISIBLE)
GAME_VAR(UI_LAYER)
GAME_VAR(ACTIVATED)
GAME_VAR(RADIO_GROUP)
GAME_VAR(CHARACTER_LIMIT)
GAME_VAR(TEXTBOX_PROMPT)
GAME_VAR(CURSOR_TICKS)
GAME_VAR(LOCK_INPUT_TO_ELEMENT_LAYER)
GAME_VAR(x1)
GAME_VAR(x2)
GAME_VAR(selected)
GAME_VAR(current_ui_layer)
GAME_VAR(set_selection)
GAME_VAR(find_element_in_direction)
GAME_VAR(call_activate)
GAME_VAR(activate)
GAME_VAR(slider_changed)
GAME_VAR(toggle_lock)
GAME_VAR(toggled)
GAME_VAR(open_percent)
GAME_VAR(elements)
GAME_VAR(lines)
GAME_VAR(d)
GAME_VAR(TIMEOUT)
GAME_VAR(RES_WIDTH)
GAME_VAR(center_x)
GAME_VAR(center_y)
GAME_VAR(gui_vars)
GAME_VAR(get_button_data)
GAME_VAR(button_clicked)
GAME_VAR(x_pos)
GAME_VAR(y_pos)
GAME_VAR(left)
GAME_VAR(top)
GAME_VAR(start_x)
GAME_VAR(start_y)
GAME_FUNCTION(instance_create_layer)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(instance_find)
GAME_FUNCTION(ds_list_add)

namespace {

// GameMaker's noone, compared with the navigator's result to tell a search that found nothing.
constexpr int32_t kNoone = -4;
constexpr int32_t kRoomMainMenu = 1;
constexpr int32_t kObjButton = 2;
constexpr int32_t kObjCheckbox = 3;
constexpr int32_t kObjRadio = 4;
constexpr int32_t kObjDialog = 31;
constexpr int32_t kObjDropdown = 34;
constexpr int32_t kObjTalentTree = 53;
constexpr int32_t kObjSlider = 108;
constexpr int32_t kObjTextbox = 115;
constexpr int32_t kObjUiControls = 120;

void Print(const std::string& name, const CValue& value) {
    Probe_Print(name, value);
}

CValue Create(VVObjectBase* self, double x, double y, int32_t object) {
    return Game_Call(self, f_instance_create_layer, x, y, "Instances", object);
}

// Turns an instance id into the object pointer that Game_MakeMethod needs to bind a method to that
// instance.
VVObjectBase* Instance(const CValue& id) {
    return Instance_FindById(id.Int());
}

// Goes through call_activate, not the activate method, which RadiosAndCheckboxes replaces with its
// own hook.
CValue Activate(VVObjectBase* self, const CValue& widget) {
    return Game_CallMethodOf(self, widget, v_call_activate);
}

// "menus_slider_box"

int32_t g_frame = 0;
CValue g_slider;
CValue g_box;
// Running total over the whole scenario; the number of changes between two reads is the difference
// of their printed values.
int32_t g_changes = 0;
std::string g_boxText;

// Takes the place of the slider's slider_changed method and only counts its calls.
RValue* CountChange(VVObjectBase*, VVObjectBase*, RValue* result, int32_t, RValue**) {
    ++g_changes;
    return result;
}

void SliderBoxRoomStart(VVObjectBase* self, int32_t room) {
    if (room != kRoomMainMenu) return;
    g_slider = Create(self, 300, 200, kObjSlider);
    Game_SetOf(g_slider, v_slider_changed, Game_MakeMethod(CountChange, self));
    g_box = Create(self, 300, 600, kObjTextbox);
    Game_SetOf(g_box, v_TEXTBOX_PROMPT, "");
    Print("slider_x1", Game_GetOf(g_slider, v_x1));
    Print("slider_x2", Game_GetOf(g_slider, v_x2));
}

// Frames at which the slider is read, as the test's recording expects them.
const int32_t kSliderReads[] = {24, 39, 44, 49, 53, 64, 85, 91, 99, 103, 111};

void SliderBoxStep(VVObjectBase* self) {
    // Counted before the room check, so steps spent in another room still advance it and the
    // numbers below stay tied to the start of the run.
    ++g_frame;
    if (Game_GetBuiltin(self, v_room) != CValue(kRoomMainMenu)) return;
    if (g_frame == 20) Game_CallMethodOf(self, kObjUiControls, v_set_selection, g_slider);
    // The listed frames are all different, so a frame prints at most one set of four values, named
    // after it, such as slider_24.
    for (int32_t frame : kSliderReads)
        if (g_frame == frame) {
            const std::string at = std::to_string(frame);
            Print("slider_" + at, Game_GetOf(g_slider, v_SLIDER_POSITION));
            Print("slider_locked_" + at, Game_GetOf(g_slider, v_LOCKED));
            Print("slider_changes_" + at, g_changes);
            Print("slider_label_" + at, Game_GetOf(g_slider, v_TEXT));
        }
    // The box is toggled by a direct call, not by input. Its text is watched from the next frame
    // on, and a line is printed only when it differs from the last one seen.
    if (g_frame == 120) Game_CallMethodOf(self, g_box, v_toggle_lock);
    if (g_frame > 120) {
        const std::string text = Game_GetOf(g_box, v_TEXT).Text();
        if (text != g_boxText) Print("box_text", text);
        g_boxText = text;
    }
    if (g_frame == 121 || g_frame == 150 || g_frame == 180)
        Print("box_ticks_" + std::to_string(g_frame), Game_GetOf(g_box, v_CURSOR_TICKS));
    if (g_frame == 260) {
        Print("box_locked", Game_GetOf(g_box, v_LOCKED));
        Probe_End(self);
    }
}

// "menus_widget_tables"

void PrintStates(const std::string& name, const CValue* widgets, int32_t count) {
    std::string states;
    for (int32_t i = 0; i < count; ++i)
        states += Game_GetOf(widgets[i], v_ACTIVATED).Bool() ? '1' : '0';
    Print(name, states);
}

std::string g_hookSeen;

// Runs with the widget itself as self and notes its ACTIVATED at the moment of the call, which
// shows whether the state had already changed when the hook ran.
RValue* SeeOwnState(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t, RValue**) {
    g_hookSeen += Game_Get(self, v_ACTIVATED).Bool() ? '1' : '0';
    return result;
}

void RadiosAndCheckboxes(VVObjectBase* self) {
    CValue group[5];
    for (int32_t i = 0; i < 3; ++i)
        group[i] = Create(self, 300, 100 + 40 * i, kObjRadio);
    // The checkbox joins group 0 and starts activated, so radios_start already holds a 1 at index
    // 3. The radio at index 4 gets group 999, which no other widget here is given.
    group[3] = Create(self, 300, 220, kObjCheckbox);
    Game_SetOf(group[3], v_RADIO_GROUP, 0);
    Game_SetOf(group[3], v_ACTIVATED, true);
    group[4] = Create(self, 300, 260, kObjRadio);
    Game_SetOf(group[4], v_RADIO_GROUP, 999);
    for (const CValue& widget : group) {
        // Bound to the widget and not to the probe's self; otherwise SeeOwnState would read
        // ACTIVATED from the wrong instance.
        Game_SetOf(widget, v_activate, Game_MakeMethod(SeeOwnState, Instance(widget)));
    }
    PrintStates("radios_start", group, 5);
    // Indexes into group. Radio 1 and checkbox 3 are each activated twice in a row to show what a
    // repeat does, so radios_after_1 and radios_after_3 are printed twice and only their order
    // tells them apart.
    const int32_t steps[] = {1, 1, 2, 4, 3, 3};
    for (int32_t i : steps) {
        Activate(self, group[i]);
        PrintStates("radios_after_" + std::to_string(i), group, 5);
    }
    Print("radio_hooks_saw", g_hookSeen);
    // Activates the checkbox once more while hidden. The hook's record was printed before this, so
    // a call made here does not appear in radio_hooks_saw.
    Game_SetOf(group[3], v_VISIBLE, false);
    Activate(self, group[3]);
    PrintStates("radios_hidden_checkbox", group, 5);
}

void NavigatorSearches(VVObjectBase* self) {
    const CValue controls = kObjUiControls;
    struct Search {
        const char* name;
        int32_t object;
        int32_t from;
        int32_t dx;
        int32_t dy;
    };
    // The room's buttons are obj_button instances 0 to 2 (New Game, Load Game, Quit); the
    // Debug checkbox lies 900 pixels left of the column and 330 below the slot box.
    const Search searches[] = {
        {"newgame_down", kObjButton, 0, 0, 1},   {"quit_down", kObjButton, 2, 0, 1},
        {"quit_left", kObjButton, 2, -1, 0},     {"newgame_up", kObjButton, 0, 0, -1},
        {"loadgame_right", kObjButton, 1, 1, 0}, {"box_down", kObjTextbox, 0, 0, 1},
        {"box_left", kObjTextbox, 0, -1, 0},     {"box_up", kObjTextbox, 0, 0, -1}};
    for (const Search& s : searches) {
        // The search method receives only a direction, so its starting element is set through
        // selected first. For quit_left that is button instance 2 with dx -1 and dy 0.
        Game_SetOf(controls, v_selected, Game_Call(self, f_instance_find, s.object, s.from));
        const CValue found =
            Game_CallMethodOf(self, controls, v_find_element_in_direction, s.dx, s.dy);
        // The comparison with kNoone has to come first, because TEXT can be read only from a real
        // instance.
        Print(std::string("search_") + s.name,
              found == CValue(kNoone) ? CValue("none") : CValue(Game_GetOf(found, v_TEXT)));
    }
}

CValue g_dropdown;
CValue g_confined;
CValue g_items[3];
CValue g_dialog;
CValue g_longDialog;
// Latest copy of the long dialog's lines, kept because they are printed only after the dialog is
// gone.
std::vector<std::string> g_longLines;
constexpr int32_t kNarrowScreen = 400;
constexpr const char* kLongText = "one two three four five six seven, eight nine ten.";
int32_t g_tableFrame = 0;

void WidgetTablesRoomStart(VVObjectBase* self, int32_t room) {
    if (room != kRoomMainMenu) return;
    RadiosAndCheckboxes(self);
    // Runs before the dropdowns and their items are created, so none of those can be a search
    // result; the radios and checkbox made above are already in the room.
    NavigatorSearches(self);
    g_dropdown = Create(self, 1400, 100, kObjDropdown);
    for (CValue& item : g_items) {
        // All items start at 0, 0, so the coordinates printed later for item 2 show where the
        // dropdown has moved it.
        item = Create(self, 0, 0, kObjButton);
        Game_Call(self, f_ds_list_add, Game_GetOf(g_dropdown, v_elements), item);
    }
    g_confined = Create(self, 1700, 100, kObjDropdown);
    Game_SetOf(g_confined, v_LOCK_INPUT_TO_ELEMENT_LAYER, true);
    const CValue nested = Create(self, 0, 0, kObjDropdown);
    Game_Call(self, f_ds_list_add, Game_GetOf(g_confined, v_elements), nested);
    // Marked open directly, without an activation, so that nested_closed shows whether activating
    // the outer dropdown closed it.
    Game_SetOf(nested, v_toggled, true);
    Activate(self, g_confined);
    Print("confined_layer", Game_GetOf(g_confined, v_UI_LAYER));
    Print("confined_controls_layer", Game_GetOf(kObjUiControls, v_current_ui_layer));
    Print("nested_closed", !Game_GetOf(nested, v_toggled).Bool());
    // A second activation of the same dropdown; both layers are printed again for comparison with
    // the pair above.
    Activate(self, g_confined);
    Print("confined_back_layer", Game_GetOf(g_confined, v_UI_LAYER));
    Print("confined_back_controls_layer", Game_GetOf(kObjUiControls, v_current_ui_layer));
}

void PrintDropdown(const std::string& at) {
    Print("dropdown_percent_" + at, Game_GetOf(g_dropdown, v_open_percent));
    std::string shown;
    for (const CValue& item : g_items)
        shown += Game_GetOf(item, v_VISIBLE).Bool() ? '1' : '0';
    Print("dropdown_shown_" + at, shown);
    Print("dropdown_item2_y_" + at, Game_GetOf(g_items[2], v_y));
    Print("dropdown_item2_x_" + at, Game_GetOf(g_items[2], v_x));
}

void TalentCells(VVObjectBase* self) {
    const CValue window = Create(self, 0, 0, kObjTalentTree);
    Game_SetOf(window, v_center_x, 960);
    Game_SetOf(window, v_center_y, 540);
    Game_CallMethodOf(self, window, v_gui_vars);
    MenusProbe_LendBase(self, window);
    // Packs both values into one number: a start_x of 2 and a start_y of 3 print 23. This stays
    // readable while start_y is a single digit.
    Print("talent_start",
          Game_GetOf(window, v_start_x).Real() * 10 + Game_GetOf(window, v_start_y).Real());
    struct Cell {
        int32_t column;
        int32_t row;
    };
    for (const Cell& c : {Cell{0, 5}, Cell{4, 0}, Cell{2, 2}, Cell{0, 0}}) {
        const CValue button = Game_CallMethodOf(self, window, v_get_button_data, c.column, c.row);
        const std::string at = std::to_string(c.column) + "_" + std::to_string(c.row);
        // Offsets are taken from the window's left and top, so they do not depend on where the
        // window stands.
        Print("talent_dx_" + at,
              Game_GetOf(button, v_x_pos).Real() - Game_GetOf(window, v_left).Real());
        Print("talent_dy_" + at,
              Game_GetOf(button, v_y_pos).Real() - Game_GetOf(window, v_top).Real());
        // Sends each of the five input codes to the cell with the same button data. Nothing is
        // printed, so this part only exercises the calls.
        for (int32_t input : {0, 1, 2, 3, 4})
            Game_CallMethodOf(self, window, v_button_clicked, button, input);
    }
}

void WidgetTablesStep(VVObjectBase* self) {
    ++g_tableFrame;
    if (Game_GetBuiltin(self, v_room) != CValue(kRoomMainMenu)) return;
    // Zero means not started. The counter is at least 1 when it is copied here, so the setup runs
    // once; if that happens on frame 7, step 1 below is frame 8.
    static int32_t start = 0;
    if (start == 0) {
        start = g_tableFrame;
        Activate(self, g_dropdown);
        TalentCells(self);
        Game_Script(lfc_Script_scr_dialog, self, "ab.");
        // Read right after the script call, before the second call below puts its own dialog in d.
        g_dialog = Game_Get(self, v_d);
        // A narrow screen for the second box, so that its text breaks into lines.
        const CValue width = Game_GetGlobal(v_RES_WIDTH);
        Game_SetGlobal(v_RES_WIDTH, kNarrowScreen);
        Game_Script(lfc_Script_scr_dialog, self, kLongText);
        g_longDialog = Game_Get(self, v_d);
        Game_SetOf(g_longDialog, v_TIMEOUT, 0);
        // RES_WIDTH is global, so the saved width is put back within the same step, before other
        // code can run with the narrow one.
        Game_SetGlobal(v_RES_WIDTH, width);
        return;
    }
    const int32_t step = g_tableFrame - start;
    if (step == 1 || step == 2 || step == 20 || step == 25) PrintDropdown(std::to_string(step));
    // Comes after the print, so the reading at step 25 still shows the dropdown before this second
    // activation. Steps 44 and 45 then read it 19 and 20 steps into the change.
    if (step == 25) Activate(self, g_dropdown);
    if (step == 44 || step == 45) PrintDropdown(std::to_string(step));
    static std::string revealed;
    if (Game_Call(self, f_instance_exists, g_dialog).Bool()) {
        const std::string line = Game_GetOf(g_dialog, v_lines)[0].Text();
        // The text seen becomes part of the name and the step its value: if the line first reads
        // ab at step 9, dialog_reveal_ab is printed with 9.
        if (line != revealed) Print("dialog_reveal_" + line, step);
        revealed = line;
    } else if (!revealed.empty()) {
        Print("dialog_gone", step);
        // An empty string also marks the end as reported, so dialog_gone is printed once.
        revealed.clear();
    }
    if (Game_Call(self, f_instance_exists, g_longDialog).Bool()) {
        const CValue lines = Game_GetOf(g_longDialog, v_lines);
        // Replaced whole on each step, so what remains after the dialog disappears is its last
        // state. The return below also keeps the run going while this dialog exists.
        g_longLines.clear();
        for (int32_t i = 0; i < lines.Length(); ++i)
            g_longLines.push_back(lines[i].Text());
        return;
    }
    if (!g_longLines.empty()) {
        for (const std::string& line : g_longLines)
            Print("long_line", line);
        g_longLines.clear();
    }
    // Reached only once the long dialog is gone, so the run ends when neither dialog is left. At
    // least one of them has to last until step 45 for the final dropdown readings to be printed.
    if (!Game_Call(self, f_instance_exists, g_dialog).Bool()) Probe_End(self);
}

// Registration happens during static initialisation. Because of the &&, the second scenario is
// registered only if the first call returns true.
const bool g_registered =
    Probe_Register({"menus_slider_box", SliderBoxRoomStart, SliderBoxStep}) &&
    Probe_Register({"menus_widget_tables", WidgetTablesRoomStart, WidgetTablesStep});

} // namespace
