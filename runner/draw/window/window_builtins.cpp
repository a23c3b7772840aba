// The window built-ins: caption, colour, cursor, full screen, border, position and size, size
// limits, the window-relative and view mouse, the monitors' visible rectangles and the debug
// overlay's queries. The stubs do nothing on this platform.
#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/script_array.h"
#include "runner/debug/debug_overlay_input.h"
#include "runner/draw/window/window_rows.h"
#include "runner/gfx/window/window_cursor.h"
#include "runner/gfx/window/window_display.h"
#include "runner/gfx/window/window_mouse.h"
#include "runner/gfx/window/window_placement.h"
#include "runner/input/io_state.h"
#include "runner/layer/cameras/view_ports.h"
#include "runner/lib/system/shared_runner_block.h"

#include <vector>

namespace {

// Connects the script's window calls to the runner's window, mouse, view and debug overlay
// functions. Arguments are read from args by position, the call is passed on, and an answer, if
// there is one, is written into result. Plain integer getters and setters are made from the GetInt
// and SetInt templates, while calls that need conversion, several arguments or a check have
// functions of their own. The finished set is listed in kRows, and WindowBuiltins_AddRows
// registers it. Mouse positions and deltas come from the shared g_IOState, not from a query to the
// window.
void Stub(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {}

// This answers for the icon, sizeable and stay-on-top queries. Their setters are Stub, so the
// answer remains 0 whatever a script set before.
void ReturnZero(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    Result_SetReal(result, 0);
}

// window_get_visible uses this. As window_set_visible is a Stub, a script that hides the window
// still reads 1.
void ReturnOne(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    Result_SetReal(result, 1);
}

// The getter is a template argument and not a run-time value, so GetInt<Window_GetX> is a complete
// function with the built-in signature and can stand directly in kRows.
template <int32_t (*Get)()>
void GetInt(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    Result_SetReal(result, Get());
}

// The counterpart of GetInt for setters of one integer: argument 0 is converted and passed on
// without a range check here, and result is left alone.
template <void (*Set)(int32_t)>
void SetInt(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Set(Arg_GetInt32(args, 0));
}

void window_get_caption(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    RValue_SetString(result, Window_GetCaption());
}

void window_set_caption(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Window_SetCaption(Arg_GetString(args, 0));
}

void window_get_colour(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    // The mask keeps the three low bytes, so a stored 0xFF102030 is reported as 0x102030, which is
    // 1056816. Without it the top byte would show up in the script's number.
    Result_SetReal(result, Window_GetColour() & 0xFFFFFF);
}

void window_set_colour(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // The cast keeps the bit pattern, so a negative argument such as -1 arrives as 0xFFFFFFFF.
    Window_SetColour(static_cast<uint32_t>(Arg_GetInt32(args, 0)));
}

void window_get_fullscreen(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    Result_SetReal(result, Window_GetFullscreen());
}

void window_set_fullscreen(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const bool full = Arg_GetBool(args, 0);
    // Only a real change reaches Window_SetFullscreen. Asking for the mode the window already has
    // does nothing, so a script may call this every step without setting the mode again.
    if (full != Window_GetFullscreen()) Window_SetFullscreen(full);
}

void window_enable_borderless_fullscreen(RValue*, VVObjectBase*, VVObjectBase*, int32_t,
                                         RValue* args) {
    Window_SetBorderlessFullscreen(Arg_GetBool(args, 0));
}

void window_get_borderless_fullscreen(RValue* result, VVObjectBase*, VVObjectBase*, int32_t,
                                      RValue*) {
    // The answer is read from the shared runner block, while the setter goes through
    // Window_SetBorderlessFullscreen.
    Result_SetReal(result, SharedRunnerBlock_Get().borderlessFullscreen);
}

void window_get_showborder(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    Result_SetReal(result, Window_GetShowBorder());
}

void window_set_showborder(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Window_SetShowBorder(Arg_GetBool(args, 0));
}

void window_set_position(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // Taking x in a statement of its own fixes the order of conversion: argument 0 first, then
    // argument 1. window_set_size and window_mouse_set follow the same pattern.
    const int32_t x = Arg_GetInt32(args, 0);
    Window_SetPosition(x, Arg_GetInt32(args, 1));
}

void window_set_size(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const int32_t w = Arg_GetInt32(args, 0);
    Window_SetSize(w, Arg_GetInt32(args, 1));
}

void window_set_rectangle(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // The four arguments are converted before the window is touched, and position and size then go
    // out in one call and not as a move followed by a resize.
    const int32_t x = Arg_GetInt32(args, 0), y = Arg_GetInt32(args, 1);
    const int32_t w = Arg_GetInt32(args, 2), h = Arg_GetInt32(args, 3);
    Window_SetRectangle(x, y, w, h);
}

void window_center(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    Window_Centre();
}

// GetInt needs a function to call, so this and the three functions after it wrap fields of
// g_IOState to let them serve as its template argument.
int32_t MouseX() {
    return g_IOState.mouseX;
}
int32_t MouseY() {
    return g_IOState.mouseY;
}
int32_t DeltaX() {
    return g_IOState.mouseDeltaX;
}
int32_t DeltaY() {
    return g_IOState.mouseDeltaY;
}

void window_mouse_set(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const int32_t x = Arg_GetInt32(args, 0);
    Window_SetMousePosition(x, Arg_GetInt32(args, 1));
}

void window_mouse_set_locked(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Window_SetMouseLocked(Arg_GetBool(args, 0));
}

void window_mouse_get_locked(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    // This result is a boolean value, unlike window_get_fullscreen and window_get_showborder,
    // which answer with a real number.
    Result_SetBool(result, Window_GetMouseLocked());
}

void window_view_mouse_get_x(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // The argument selects the view whose room coordinate is wanted; window_views_mouse_get_x
    // takes no view and asks for input device 0 instead.
    Result_SetReal(result, ViewPort_GetMouseRoomX(Arg_GetInt32(args, 0)));
}

void window_view_mouse_get_y(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Result_SetReal(result, ViewPort_GetMouseRoomY(Arg_GetInt32(args, 0)));
}

void window_views_mouse_get_x(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    // The cast drops a fraction toward zero before the number is stored: 12.9 gives 12 and -0.5
    // gives 0.
    Result_SetReal(result, static_cast<int32_t>(Input_GetDeviceMouseRoomX(0)));
}

void window_views_mouse_get_y(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    Result_SetReal(result, static_cast<int32_t>(Input_GetDeviceMouseRoomY(0)));
}

void window_get_visible_rects(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const double x1 = Arg_GetReal(args, 0), y1 = Arg_GetReal(args, 1);
    const double x2 = Arg_GetReal(args, 2), y2 = Arg_GetReal(args, 3);
    // The list is complete before result is turned into an array, so the arguments have been read
    // by the time result is written.
    const std::vector<double> values = Display_EnumMonitors(x1, y1, x2, y2);
    RValueArray* array = Array_MakeNew(result);
    // The length is set once up front so that the loop finds a cell for each index. An empty list
    // leaves an array of length 0.
    Array_SetLength(array, static_cast<int32_t>(values.size()));
    for (size_t i = 0; i < values.size(); ++i) {
        RValue* cell = array->Item(static_cast<int32_t>(i));
        // The cell is filled by hand: the number, cleared flags and the kind that marks it as a
        // real. All three are needed for the cell to read as a plain number.
        cell->val = values[i];
        cell->flags = 0;
        cell->kind = VALUE_REAL;
    }
}

void is_keyboard_used_debug_overlay(RValue* result, VVObjectBase*, VVObjectBase*, int32_t,
                                    RValue*) {
    Result_SetBool(result, DebugOverlay_WantsKeyboard());
}

void is_mouse_over_debug_overlay(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    Result_SetBool(result, DebugOverlay_WantsMouse());
}

// The colour calls appear under both spellings and share one function, so a change to
// window_set_colour also changes window_set_color. The Stub rows keep their names registered, so
// scripts that use them still find a function.
const BuiltinFunction kRows[] = {
    {"window_get_caption", window_get_caption, 0},
    {"window_set_caption", Builtin_Fixed<1, window_set_caption>, 1},
    {"window_get_colour", window_get_colour, 0},
    {"window_get_color", window_get_colour, 0},
    {"window_set_colour", Builtin_Fixed<1, window_set_colour>, 1},
    {"window_set_color", Builtin_Fixed<1, window_set_colour>, 1},
    {"window_get_cursor", GetInt<Window_GetCursor>, 0},
    {"window_set_cursor", Builtin_Fixed<1, SetInt<Window_SetCursor>>, 1},
    {"window_get_fullscreen", window_get_fullscreen, 0},
    {"window_set_fullscreen", Builtin_Fixed<1, window_set_fullscreen>, 1},
    {"window_enable_borderless_fullscreen", Builtin_Fixed<1, window_enable_borderless_fullscreen>,
     1},
    {"window_get_borderless_fullscreen", window_get_borderless_fullscreen, 0},
    {"window_get_showborder", window_get_showborder, 0},
    {"window_set_showborder", Builtin_Fixed<1, window_set_showborder>, 1},
    {"window_get_x", GetInt<Window_GetX>, 0},
    {"window_get_y", GetInt<Window_GetY>, 0},
    {"window_get_width", GetInt<Window_GetClientWidth>, 0},
    {"window_get_height", GetInt<Window_GetClientHeight>, 0},
    {"window_set_position", Builtin_Fixed<2, window_set_position>, 2},
    {"window_set_size", Builtin_Fixed<2, window_set_size>, 2},
    {"window_set_rectangle", Builtin_Fixed<4, window_set_rectangle>, 4},
    {"window_center", window_center, 0},
    {"window_set_min_width", Builtin_Fixed<1, SetInt<Window_SetMinWidth>>, 1},
    {"window_set_max_width", Builtin_Fixed<1, SetInt<Window_SetMaxWidth>>, 1},
    {"window_set_min_height", Builtin_Fixed<1, SetInt<Window_SetMinHeight>>, 1},
    {"window_set_max_height", Builtin_Fixed<1, SetInt<Window_SetMaxHeight>>, 1},
    {"window_get_visible", ReturnOne, 0},
    {"window_get_showicons", ReturnZero, 0},
    {"window_get_sizeable", ReturnZero, 0},
    {"window_get_stayontop", ReturnZero, 0},
    {"window_set_visible", Stub, 1},
    {"window_set_showicons", Stub, 1},
    {"window_set_sizeable", Stub, 1},
    {"window_set_stayontop", Stub, 1},
    {"window_default", Stub, 0},
    {"window_mouse_get_x", GetInt<MouseX>, 0},
    {"window_mouse_get_y", GetInt<MouseY>, 0},
    {"window_mouse_set", Builtin_Fixed<2, window_mouse_set>, 2},
    {"window_mouse_set_locked", Builtin_Fixed<1, window_mouse_set_locked>, 1},
    {"window_mouse_get_locked", window_mouse_get_locked, 0},
    {"window_mouse_get_delta_x", GetInt<DeltaX>, 0},
    {"window_mouse_get_delta_y", GetInt<DeltaY>, 0},
    {"window_view_mouse_get_x", Builtin_Fixed<1, window_view_mouse_get_x>, 1},
    {"window_view_mouse_get_y", Builtin_Fixed<1, window_view_mouse_get_y>, 1},
    {"window_view_mouse_set", Stub, 3},
    {"window_views_mouse_get_x", window_views_mouse_get_x, 0},
    {"window_views_mouse_get_y", window_views_mouse_get_y, 0},
    {"window_views_mouse_set", Stub, 2},
    {"window_get_visible_rects", Builtin_Fixed<4, window_get_visible_rects>, 4},
    {"is_keyboard_used_debug_overlay", is_keyboard_used_debug_overlay, -1},
    {"is_mouse_over_debug_overlay", is_mouse_over_debug_overlay, -1},
};

} // namespace

// kRows is local to this file, so its rows reach the registry only through this call.
void WindowBuiltins_AddRows() {
    Function_AddRows(kRows);
}
