// The display built-ins: display size, refresh rate and cursor, the display reset and the
// frame-timing settings.
#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/threads/timing.h"
#include "runner/draw/window/window_rows.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/window/window_display.h"
#include "runner/gfx/window/window_placement.h"
#include "runner/input/io_record_file.h"
#include "runner/input/io_state.h"
#include "runner/run/frame/frame_tick.h"
#include "runner/run/window/window_proc.h"

namespace {

// Answers script calls about the display by reading arguments from args, calling a display or
// device function, or reading a global, and writing a real number into result. The functions that
// only change something leave result untouched. Scripts reach them by name through the rows of
// kRows, which DisplayBuiltins_AddRows hands to the registry. The timing settings have no state
// here: they read and write g_TimingMethod and g_SleepMargin directly.
void display_get_width(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    Result_SetReal(result, Display_GetWidth());
}

void display_get_height(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    Result_SetReal(result, Display_GetHeight());
}

void display_get_frequency(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    Result_SetReal(result, Display_GetFrequency());
}

// The orientation is a constant 0 here; nothing is asked of the display.
void display_get_orientation(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    Result_SetReal(result, 0);
}

// Under -playback the cursor is the recorded one, so that a replayed run sees the pointer it
// was recorded with rather than the desktop's.
void display_mouse_get_x(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    Result_SetReal(result, IO_PlaybackFileOn() ? g_IOState.cursorX : Display_GetMouseX());
}

void display_mouse_get_y(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    // This tests the same switch as display_mouse_get_x, so x and y come from the same source
    // during a replay.
    Result_SetReal(result, IO_PlaybackFileOn() ? g_IOState.cursorY : Display_GetMouseY());
}

void display_mouse_set(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // x is taken in its own statement because C++ does not fix the order in which call arguments
    // are evaluated; this way argument 0 is converted before argument 1.
    const int32_t x = Arg_GetInt32(args, 0);
    Display_SetMousePosition(x, Arg_GetInt32(args, 1));
}

void display_reset(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const int32_t aa = Arg_GetInt32(args, 0);
    const bool vsync = Arg_GetBool(args, 1);
    // Only the low byte of the level is passed on, so 260 becomes 4 and -1 becomes 255. A level
    // the device does not support ends up as 0.
    GR_SetAntialiasLevel(aa & 0xFF);
    GR_SetVSync(vsync);
    // Both settings are in place before the display change countdown is started at 1.
    g_DisplayChange.countdown = 1;
}

void display_get_timing_method(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    Result_SetReal(result, g_TimingMethod);
}

void display_set_timing_method(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const int32_t method = Arg_GetInt32(args, 0);
    // A value outside the range from TIMING_METHOD_SLEEP to TIMING_METHOD_NONE is ignored, and the
    // method in force stays.
    if (method >= TIMING_METHOD_SLEEP && method <= TIMING_METHOD_NONE) g_TimingMethod = method;
}

void display_get_sleep_margin(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    Result_SetReal(result, g_SleepMargin);
}

void display_set_sleep_margin(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    g_SleepMargin = Arg_GetInt32(args, 0);
}

void ReturnZero(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    Result_SetReal(result, 0);
}

// Each row gives the script name, the function and a count; where Builtin_Fixed wraps the
// function, its number must agree with that count.
const BuiltinFunction kRows[] = {
    {"display_get_width", display_get_width, 0},
    {"display_get_height", display_get_height, 0},
    {"display_get_frequency", display_get_frequency, 0},
    {"display_get_orientation", display_get_orientation, 0},
    {"display_mouse_get_x", display_mouse_get_x, 0},
    {"display_mouse_get_y", display_mouse_get_y, 0},
    {"display_mouse_set", Builtin_Fixed<2, display_mouse_set>, 2},
    {"display_reset", Builtin_Fixed<2, display_reset>, 2},
    {"display_get_timing_method", display_get_timing_method, 0},
    {"display_set_timing_method", Builtin_Fixed<1, display_set_timing_method>, 1},
    {"display_get_sleep_margin", display_get_sleep_margin, 0},
    {"display_set_sleep_margin", Builtin_Fixed<1, display_set_sleep_margin>, 1},
    {"display_set_ui_visibility", ReturnZero, 1},
    {"display_set_windows_alternate_sync", ReturnZero, 1},
};

} // namespace

void DisplayBuiltins_AddRows() {
    Function_AddRows(kRows);
}
